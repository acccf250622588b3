#pragma once
#include <string>

namespace base {

// Pieces of a path, accepting both separators as Windows does.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);
// The file name without its last extension: "C:\DADOS\VENDAS.DB" gives "VENDAS".
std::string BaseNameOf(const std::string& path);
// The file name's last extension with its dot (".DB"); empty when it has none.
std::string ExtensionOf(const std::string& path);
// The path without that extension.
std::string WithoutExtension(const std::string& path);
// `folder` and `name` with one separator of this system between them.
std::string JoinPath(const std::string& folder, const std::string& name);
char PathSeparator();

}  // namespace base
