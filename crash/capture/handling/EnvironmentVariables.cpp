/*
 * Copies the main and faulting module texts, the message and the report into this process's
 * environment, so programs it starts later inherit them.
 */
#include "crash/capture/handling/EnvironmentVariables.h"

#include <windows.h>

namespace faultra {

void PublishEnvironment(const ModuleTexts& mainModule, const ModuleTexts& exceptionModule, const std::string& message,
                        const std::string& report) {
    // The values are references to the caller's strings, so the table is only valid within this
    // call.
    const struct {
        const char* name;
        const std::string& value;
    } variables[] = {
        {"_MainModuleName", mainModule.fileName},
        {"_MainModuleDesc", mainModule.description},
        {"_MainModuleVer", mainModule.version},
        {"_ExceptModuleName", exceptionModule.fileName},
        {"_ExceptModuleDesc", exceptionModule.description},
        {"_ExceptModuleVer", exceptionModule.version},
        {"_ExceptMsg", message},
        {"_BugReport", report},
    };
    for (const auto& variable : variables) SetEnvironmentVariableA(variable.name, variable.value.c_str());
    // A fixed CRLF value, set again with the others on each call.
    SetEnvironmentVariableA("_LineBreak", "\r\n");
}

}  // namespace faultra
