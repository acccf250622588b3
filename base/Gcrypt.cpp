#include "base/Gcrypt.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>

namespace base {
namespace {

// The library's notes (on Windows its entropy gatherer asks for disk
// statistics to be switched on) would reach the program's standard error,
// where nobody can act on them; errors still go there.
void KeepErrorsOnly(void*, int level, const char* format, va_list arguments) {
    if (level < GCRY_LOG_ERROR || level == GCRY_LOG_DEBUG) return;
    std::vfprintf(stderr, format, arguments);
}

}  // namespace

void StartGcrypt() {
    [[maybe_unused]] static const bool started = [] {
        gcry_check_version(nullptr);
        gcry_set_log_handler(KeepErrorsOnly, nullptr);
        return true;
    }();
}

}  // namespace base
