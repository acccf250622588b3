#include "crash/report/minidump/MiniDump.h"

#include <dbghelp.h>

namespace faultra {
namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// A stack deeper than this is a runaway recursion: a megabyte of the same
// frames, which the report's own call stack sums up.
constexpr ULONG64 kLargestStackKept = 256 * 1024;

// Leaves out the stack of the thread writing the dump (it is not the
// program's), stacks deeper than the limit, and the data segments of every
// module but the program's.
BOOL CALLBACK WhatTheDumpHolds(void*, PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT output) {
    if (!input || !output) return TRUE;
    switch (input->CallbackType) {
        case ThreadCallback:
            if (input->Thread.ThreadId == GetCurrentThreadId() ||
                input->Thread.StackBase - input->Thread.StackEnd > kLargestStackKept) {
                output->ThreadWriteFlags &= ~ThreadWriteStack;
            }
            return TRUE;
        case ModuleCallback:
            if (input->Module.BaseOfImage != reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)))
                output->ModuleWriteFlags &= ~ModuleWriteDataSeg;
            return TRUE;
        default:
            return TRUE;
    }
}

struct DumpRequest {
    MiniDumpWriteDumpFunction write;
    HANDLE file;
    DWORD threadId;
    EXCEPTION_POINTERS pointers;
    BOOL written = FALSE;
};

// On a thread of its own: the faulting thread may have no stack left, and
// the dump library suspends every thread but the one that calls it.
DWORD WINAPI DumpOnOwnThread(void* parameter) {
    DumpRequest& request = *static_cast<DumpRequest*>(parameter);
    MINIDUMP_EXCEPTION_INFORMATION exception{request.threadId, &request.pointers, FALSE};
    MINIDUMP_CALLBACK_INFORMATION callback{WhatTheDumpHolds, nullptr};
    const auto type = static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithDataSegs);
    request.written = request.write(GetCurrentProcess(), GetCurrentProcessId(), request.file, type,
                                    request.pointers.ContextRecord ? &exception : nullptr, nullptr, &callback);
    return 0;
}

// Stands for the system's record in a report that has none (a frozen main
// thread): the dump library reads the record whenever it is given a context.
constexpr DWORD kReportWithoutSystemRecord = 0xE0465A00;

}  // namespace

bool WriteMiniDump(const std::string& file, DWORD threadId, EXCEPTION_RECORD* record, CONTEXT* context) {
    EXCEPTION_RECORD standIn{};
    if (context && !record) {
        standIn.ExceptionCode = kReportWithoutSystemRecord;
        standIn.ExceptionAddress = reinterpret_cast<void*>(context->Eip);
        record = &standIn;
    }
    HMODULE library = LoadLibraryA("dbghelp.dll");
    if (!library) return false;
    DumpRequest request{reinterpret_cast<MiniDumpWriteDumpFunction>(
                            reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump"))),
                        INVALID_HANDLE_VALUE,
                        threadId,
                        {record, context}};
    const std::string part = file + ".part";
    if (request.write) {
        request.file = CreateFileA(part.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (request.file != INVALID_HANDLE_VALUE) {
        if (HANDLE thread = CreateThread(nullptr, 256 * 1024, DumpOnOwnThread, &request, 0, nullptr)) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        CloseHandle(request.file);
        if (!request.written || !MoveFileExA(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileA(part.c_str());
            request.written = FALSE;
        }
    }
    FreeLibrary(library);
    return request.written != FALSE;
}

}  // namespace faultra
