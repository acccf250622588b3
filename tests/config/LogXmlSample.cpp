// Writes a log of sample reports and its XML copy for check-log-xml.sh,
// which judges the copy with the host's XML parser.
// Usage: LogXmlSample FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

#include "SampleReport.h"
#include "crash/config/LogFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: LogXmlSample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string log = folder + "\\sample.qxf";
    DeleteFileA(log.c_str());
    faultra::TLogFile file(log, false);
    file.AddReport(configtest::SampleReport("4A1F", "2"), 32);
    file.AddReport(configtest::SampleReport("0B0B"), 32);
    file.Flush();
    file.SaveXmlCopy(folder + "\\sample.xml");
    return 0;
}
