#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "crash/capture/threads/ThreadsList.h"

namespace rtl {
class Thread;
}

namespace faultra {

class ImportPatchList;

// This module's thread registry; null while the runtime has none.
TFaultraThreadsList* ThreadRegistry();
void SetThreadRegistry(TFaultraThreadsList* registry);

// Replacements of the system's thread functions, put into the program's
// import tables so that every thread enters and leaves the registry.
HANDLE WINAPI CreateThreadWrapper(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
DWORD WINAPI ResumeThreadWrapper(HANDLE thread);
[[noreturn]] VOID WINAPI ExitThreadWrapper(DWORD exitCode);

// An exception escaping the run method of a registered thread goes to
// `capture` (set by the capture points) before the library's thread
// procedure gets it, unchanged.
void SetThreadExceptionCapture(void (*capture)());

// Patches CreateThread, ResumeThread and ExitThread of "kernel32.dll" in the
// named modules ("" for the program itself); a module that does not import
// one of them is left as it is.
void InstallThreadWrappers(ImportPatchList& patches, const std::vector<std::string>& modules);

// True for the runtime's own thread classes, which are never registered.
bool IsRuntimeOwnThread(const rtl::Thread* thread);

// The class of a thread object, as a report names it; empty when there is no
// object or it cannot be read (it may have been freed since it registered).
std::string ThreadObjectClassName(const rtl::Thread* thread);

}  // namespace faultra
