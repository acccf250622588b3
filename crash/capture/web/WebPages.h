#pragma once
#include <windows.h>

#include "crash/capture/web/ExtensionRequest.h"

namespace faultra {

struct HookingLayer;

// Where a web program's pages are seen: "WriteFile" of the library modules
// in a standard-output script, "HttpExtensionProc" of `module` when it is a
// server extension, whose requests `serve` runs.
void InstallWebEntryPoints(HookingLayer& hooks, HMODULE module, ExtensionServing serve);

// Gives the handling its web page steps: the error page for a web request,
// and the last page the program produced for the report.
void InstallWebPageSteps();

}  // namespace faultra
