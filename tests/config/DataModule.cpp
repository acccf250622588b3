// A library whose module data the tests write after it is built. It knows
// the password of its debug names, as a program of ours would.
#include <cstdint>
#include <cstring>

#include "crash/config/ExceptionRecord.h"

extern "C" __declspec(dllexport) void __stdcall FaultraLog_PasswordRequestEventEx(faultra::TFaultraExceptionRecord,
                                                                                uint8_t* shortString,
                                                                                int32_t maxLength) {
    const char password[] = "segredo";
    const int32_t length = static_cast<int32_t>(sizeof password - 1) < maxLength ? sizeof password - 1 : maxLength;
    shortString[0] = static_cast<uint8_t>(length);
    std::memcpy(shortString + 1, password, length);
}
