#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The program's main module is built for the console.
bool IsConsoleProgram();

// The ways a web server runs a program whose pages the runtime answers with
// its error page. A program built on an application framework of its own is
// not recognised: no such framework exists on this platform.
enum class WebProgramKind {
    None,
    ServerExtension,       // a library exporting "HttpExtensionProc"
    StandardOutputScript,  // CGI: a console program run with "REQUEST_METHOD" set
    FileScript,            // WinCGI: settings and output files on its command line
};

struct WebProgram {
    WebProgramKind kind = WebProgramKind::None;
    std::string outputFile;  // a file-based script's output file
};

// What `runtimeModule`, the environment and the command line make of this
// program now.
WebProgram RecogniseWebProgram(HMODULE runtimeModule);

// For the module that carries this runtime, recognised at its first report
// and kept: neither the module nor the command line change.
const WebProgram& ThisWebProgram();
bool IsWebProgram();

}  // namespace faultra
