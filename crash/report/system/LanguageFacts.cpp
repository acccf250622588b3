/*
 * Finds the English name of the system's default language by enumerating the installed locales and
 * keeping the first match. It also gives the character-set number of the system's default ANSI
 * code page. The name passes through a file-level string, and SystemLanguageName clears it first
 * so no earlier result leaks in.
 */
#include "crash/report/system/LanguageFacts.h"

#include <windows.h>

#include <cstdlib>

#include "crash/config/OperatingSystem.h"

namespace faultra {
namespace {

// The enumeration's callback has no parameter of its own for the answer.
std::string g_languageName;

// A locale's identifier is characters 5 to 8 of its hexadecimal name.
LANGID LanguageOfLocaleName(const std::string& locale) {
    // Locale names are eight hexadecimal digits; for "0000040C", the substring "040C" gives
    // 0x040C. Shorter names give 0.
    return locale.size() >= 8 ? static_cast<LANGID>(std::strtoul(locale.substr(4, 4).c_str(), nullptr, 16)) : 0;
}

void ConsiderLocale(const std::string& locale) {
    const LANGID language = LanguageOfLocaleName(locale);
    // Once a name is found, later locales are skipped. The callbacks always return TRUE, so the
    // enumeration runs to the end.
    if (!g_languageName.empty() || language != GetSystemDefaultLangID()) return;
    const LCID lcid = MAKELCID(language, SORT_DEFAULT);
    char abbreviation[16] = "";
    char name[128] = "";
    // A locale's English name is taken only when it also has a non-empty abbreviation.
    if (GetLocaleInfoA(lcid, LOCALE_SABBREVLANGNAME, abbreviation, sizeof abbreviation) && abbreviation[0] &&
        GetLocaleInfoA(lcid, LOCALE_SENGLANGUAGE, name, sizeof name)) {
        g_languageName = name;
    }
}

BOOL CALLBACK OnLocaleW(LPWSTR locale) {
    char narrow[16] = "";
    // The wide name is narrowed to the ANSI code page; 16 bytes hold the eight digits and the
    // terminator.
    WideCharToMultiByte(CP_ACP, 0, locale, -1, narrow, sizeof narrow, nullptr, nullptr);
    ConsiderLocale(narrow);
    return TRUE;
}

BOOL CALLBACK OnLocaleA(LPSTR locale) {
    ConsiderLocale(locale);
    return TRUE;
}

}  // namespace

std::string SystemLanguageName() {
    g_languageName.clear();
    if (RunningOsVersion().platform == VER_PLATFORM_WIN32_NT)
        EnumSystemLocalesW(OnLocaleW, LCID_INSTALLED);
    else
        EnumSystemLocalesA(OnLocaleA, LCID_INSTALLED);
    return g_languageName;
}

std::string SystemCharsetText() {
    char codePage[16] = "";
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, codePage, sizeof codePage);
    char* end = nullptr;
    unsigned long page = std::strtoul(codePage, &end, 10);
    // When the locale gives no number, or the number is followed by other text, the process's ANSI
    // code page is used instead.
    if (codePage[0] == '\0' || *end != '\0') page = GetACP();
    CHARSETINFO info{};
    // With TCI_SRCCODEPAGE, the code page is passed as the pointer's value. Empty text is returned
    // when the page has no known character set.
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(page)), &info, TCI_SRCCODEPAGE)) {
        return {};
    }
    return std::to_string(info.ciCharset);
}

}  // namespace faultra
