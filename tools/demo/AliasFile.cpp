#include "tools/demo/AliasFile.h"

#include "tools/demo/DemoCatalogue.h"

namespace demo {

std::string AliasFile(const std::string& windowsRoot) {
    // The engine reads the file as it stands: CR LF, as written on Windows.
    std::string text = "; The pharmacy's demo aliases, written by mendora-demo.\r\n";
    for (const DemoAlias& alias : DemoAliases())
        text += "[Alias " + alias.name + "]\r\nType=STANDARD\r\nPath=" + windowsRoot + "\\" + alias.folder + "\r\n";
    text += "[Alias ORVENTA_SERVIDOR]\r\nType=INTRBASE\r\nPath=127.0.0.1:" + windowsRoot + "\\DADOS\\ORVENTA.BD\r\n";
    text += "[Engine]\r\nPrivateDir=" + windowsRoot + "\\TEMP\r\n";
    return text;
}

}  // namespace demo
