/*
 * Connects web-program output to error handling. InstallWebEntryPoints hooks the places where a
 * web program's pages leave the process, and InstallWebPageSteps puts two callbacks into the
 * shared Steps() table. The first builds an error page from the module's introduction text and a
 * message, then sends it to the request of the faulting thread. The second stores the program's
 * last page on the exception being handled, and where that page comes from depends on what kind of
 * web program this is.
 */
#include "crash/capture/web/WebPages.h"

#include "crash/capture/LibraryModules.h"
#include "crash/capture/ProgramKind.h"
#include "crash/capture/web/LastWebPage.h"
#include "crash/capture/web/StandardOutputPages.h"
#include "crash/capture/web/WebPage.h"
#include "crash/capture/web/WebPageSending.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/hook/HookingLayer.h"

namespace faultra {
namespace {

// Index into the module's text set; in DefaultTexts, index 4 is the "An error has occurred during
// program execution" paragraph.
constexpr int kIntroductionText = 4;

bool WriteWebPage(ExceptionBeingHandled& exception, const std::string& message) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    // The introduction and the message are joined by two CRLF pairs, which leaves a blank line
    // between them. The page goes to the thread that raised the error.
    return SendWebPage(ThisWebProgram(), exception.thread.id,
                       BuildWebPage(options.GetText(kIntroductionText) + "\r\n\r\n" + message, options));
}

void LoadLastWebPage(ExceptionBeingHandled& exception) {
    // For WebProgramKind::None the exception's lastWebPage is left exactly as it was.
    switch (ThisWebProgram().kind) {
        case WebProgramKind::StandardOutputScript:
        case WebProgramKind::FileScript:
            exception.lastWebPage = LastScriptPage();
            break;
        case WebProgramKind::ServerExtension:
            exception.lastWebPage = KeptLastWebPage();
            break;
        case WebProgramKind::None:
            break;
    }
}

}  // namespace

void InstallWebEntryPoints(HookingLayer& hooks, HMODULE module, ExtensionServing serve) {
    // Another program's standard output is no page.
    if (RecogniseWebProgram(module).kind == WebProgramKind::StandardOutputScript)
        InstallStandardOutputPages(hooks.imports, LibraryModules());
    // This runs for every kind of web program, including the standard-output script case above.
    InstallExtensionRequests(hooks.detours, module, serve);
}

void InstallWebPageSteps() {
    Steps().writeWebPage = WriteWebPage;
    Steps().loadLastWebPage = LoadLastWebPage;
}

}  // namespace faultra
