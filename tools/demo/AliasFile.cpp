#include "tools/demo/AliasFile.h"

#include "tools/demo/DemoCatalogue.h"

namespace demo {

namespace {
// The server database the program reaches whatever the folders: the
// pharmacy's own, on this machine.
constexpr char kServerDatabase[] = "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD";
}  // namespace

std::string AliasFile(const std::string& windowsRoot) {
    // Lines end in CR LF, as an editor on Windows leaves them.
    std::string text = "; The pharmacy's demo aliases, written by mendora-demo.\r\n";
    for (const DemoAlias& alias : DemoAliases())
        text += "[Alias " + alias.name + "]\r\nType=STANDARD\r\nPath=" + windowsRoot + "\\" + alias.folder + "\r\n";
    text += "[Alias ORVENTA_SERVIDOR]\r\nType=INTRBASE\r\nPath=" + std::string(kServerDatabase) + "\r\n";
    text += "[Engine]\r\nPrivateDir=" + windowsRoot + "\\TEMP\r\n";
    return text;
}

}  // namespace demo
