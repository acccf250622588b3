/*
 * Reads the [Delivery] section of the alias file into crash-reporting options and applies them to
 * the runtime. Each key is looked up case-insensitively in a table that pairs the name with a
 * store function, which checks the value and writes one option. Parsing works on a copy, so a bad
 * line leaves the caller's values untouched. ApplyDeliverySettings then writes the merged values,
 * together with the runtime's filters, to a byte stream and reloads the options from it under the
 * current data version.
 */
#include "app/DeliverySettings.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "crash/capture/StartUpFacts.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/OptionsStream.h"
#include "engine/AliasConfig.h"
#include "rtl/forms/MessageBox.h"

namespace app {
namespace {

using faultra::OptionValues;

std::string Trim(const std::string& text) {
    // Only blank, tab and CR are trimmed; the CR left by CR LF endings is removed here because
    // getline splits on LF alone. An all-blank line becomes empty.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first; CompareStringA with the invariant locale and NORM_IGNORECASE
    // then decides, so "smtp" matches "SMTP".
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                                                  int(b.size())) == CSTR_EQUAL;
}

// A channel by its word, or by its number.
bool ChannelNumber(const std::string& value, std::initializer_list<const char*> words, uint8_t& number) {
    uint8_t index = 0;
    for (const char* word : words) {
        // A word's index doubles as its number: in the Mail list both "smtp" and "2" yield 2. The
        // digits must equal to_string exactly, so "02" is refused.
        if (SameName(value, word) || value == std::to_string(index)) {
            number = index;
            return true;
        }
        ++index;
    }
    return false;
}

bool PortNumber(const std::string& value, uint32_t& port) {
    // Allowing at most five digits keeps stoul from overflowing; "99999" passes this check but
    // fails the range test, and "0" fails for being below 1.
    if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    port = static_cast<uint32_t>(std::stoul(value));
    return port >= 1 && port <= 65535;
}

// False when the value does not fit the setting.
using Store = bool (*)(const std::string& value, OptionValues& values);

struct Setting {
    const char* key;
    Store store;
};

// Text settings take any value, an empty one included, and always report success.
#define TEXT_SETTING(Key, Option)                                                     \
    {                                                                                 \
        Key, [](const std::string& v, OptionValues& o) { return o.Option = v, true; } \
    }
// The assignment runs only after PortNumber succeeds, so a refused port leaves the option as it
// was.
#define PORT_SETTING(Key, Option)                                                                   \
    {                                                                                               \
        Key, [](const std::string& v, OptionValues& o) {                                            \
            uint32_t port = 0;                                                                      \
            return PortNumber(v, port) && (o.Option = static_cast<decltype(o.Option)>(port), true); \
        }                                                                                           \
    }

// FindSetting compares whole keys, ignoring case, so "web" finds only Web and never WebAddress or
// WebPort.
const Setting kSettings[] = {
    {"Mail",
     [](const std::string& v, OptionValues& o) {
         return ChannelNumber(v, {"none", "client", "smtp", "direct"}, o.MailDelivery);
     }},
    TEXT_SETTING("Recipients", MailRecipients),
    TEXT_SETTING("Sender", SenderAddress),
    TEXT_SETTING("Subject", MailSubjectLine),
    TEXT_SETTING("SmtpServer", SmtpServer),
    PORT_SETTING("SmtpPort", SmtpServerPort),
    TEXT_SETTING("SmtpUser", SmtpLogin),
    TEXT_SETTING("SmtpPassword", SmtpLoginPassword),
    {"Web",
     [](const std::string& v, OptionValues& o) {
         return ChannelNumber(v, {"none", "http", "https", "ftp", "bugzilla", "fogbugz", "mantis"}, o.WebDelivery);
     }},
    TEXT_SETTING("WebAddress", WebAddress),
    PORT_SETTING("WebPort", WebServerPort),
    TEXT_SETTING("WebUser", WebLogin),
    TEXT_SETTING("WebPassword", WebLoginPassword),
    TEXT_SETTING("Project", TrackerProjectName),
    TEXT_SETTING("TrackerUser", TrackerLogin),
    TEXT_SETTING("TrackerPassword", TrackerLoginPassword),
    TEXT_SETTING("Proxy", ProxyServer),
    PORT_SETTING("ProxyPort", ProxyServerPort),
    TEXT_SETTING("ProxyUser", ProxyLogin),
    TEXT_SETTING("ProxyPassword", ProxyLoginPassword),
};

#undef TEXT_SETTING
#undef PORT_SETTING

const Setting* FindSetting(const std::string& key) {
    for (const Setting& setting : kSettings)
        if (SameName(key, setting.key)) return &setting;
    return nullptr;
}

bool ReadAliasFile(std::string& text) {
    std::ifstream file(engine::AliasConfigPath(), std::ios::binary);
    if (!file) return false;
    // The whole file is read as raw bytes, with no text-mode translation.
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool ReadDeliverySettings(const std::string& aliasFileText, OptionValues& values, std::string& error) {
    OptionValues read = values;
    bool inSection = false;
    std::istringstream lines(aliasFileText);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trim(line);
        // Lines starting with ";" or "#" are skipped as comments, inside or outside the section.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // Any header ends the section, and only a header naming Delivery starts it again,
            // ignoring case and the blanks around the name. So "[ delivery ]" counts, while
            // "[Delivery", which lacks the closing bracket, closes the section.
            inSection = line.back() == ']' && SameName(Trim(line.substr(1, line.size() - 2)), "Delivery");
            continue;
        }
        if (!inSection) continue;
        // The line number counts every line, blank and comment lines included, so it matches what
        // an editor shows.
        const std::string where = "linha " + std::to_string(number) + " da seção [Delivery]";
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + ": falta \"=\" entre o nome e o valor.";
            return false;
        }
        const std::string key = Trim(line.substr(0, equals));
        const Setting* setting = FindSetting(key);
        if (!setting) {
            error = where + ": \"" + key + "\" não é uma configuração de envio.";
            return false;
        }
        // Everything after the first "=" is the value, so a value may itself contain "=".
        if (!setting->store(Trim(line.substr(equals + 1)), read)) {
            error = where + ": o valor de " + setting->key + " não é válido.";
            return false;
        }
    }
    values = std::move(read);
    return true;
}

void ApplyDeliverySettings() {
    faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions();
    std::string text;
    // With no runtime options or no readable alias file, nothing is changed and nothing is shown.
    if (!options || !ReadAliasFile(text)) return;
    OptionValues values = options->Values();
    std::string error;
    if (!ReadDeliverySettings(text, values, error)) {
        rtl::ShowMessageBox("As configurações de envio dos relatórios de erro em \"" + engine::AliasConfigPath() +
                                "\" não foram aplicadas: " + error +
                                "\rOs relatórios de erro continuam sendo gravados no log.",
                            "Mendora", MB_OK | MB_ICONWARNING);
        return;
    }
    faultra::ByteWriter stream;
    faultra::WriteOptionValues(stream, values, options->Filters().All());
    faultra::ByteReader reader(stream.Data());
    // The version is set before loading so that the stream just written is read as the current
    // data version.
    faultra::SetOptionsStreamVersion(faultra::CurrentDataVersion);
    options->LoadFromStream(reader);
}

}  // namespace app
