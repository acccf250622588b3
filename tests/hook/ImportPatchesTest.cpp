/*
 * Tests faultra::ImportPatchList, which rewrites a module's import entries so calls to one export
 * reach a replacement, and hands back the address being replaced. GetCurrentProcessId is patched
 * in the test program with a fake that returns 424242, and ProcessIdThroughImports records the
 * real id before any patch. The cases cover patching and restoring, empty module names, a missing
 * import (it throws, or returns false when the flag allows), a null procedure, memory that is not
 * a module, and restoring through HookingLayer::Done.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "crash/hook/HookErrors.h"
#include "crash/hook/HookingLayer.h"
#include "crash/hook/ImportPatches.h"

namespace {

// Any value works as long as it differs from the real process id.
constexpr DWORD kFakeProcessId = 424242;
DWORD WINAPI FakeGetCurrentProcessId() { return kFakeProcessId; }

// The test program's own file, as a list of modules to patch names it.
std::string ProgramFile() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// Calls through the program's import table, as every call to the system does.
DWORD ProcessIdThroughImports() {
    auto* volatile function = &GetCurrentProcessId;
    return function();
}

TEST(ImportPatches, PatchCallThroughAndRestore) {
    const DWORD realId = ProcessIdThroughImports();
    faultra::ImportPatchList patches;
    void* procedure = nullptr;
    // procedure is filled with the export's address; with the flag false, a missing import throws
    // instead of returning false.
    ASSERT_TRUE(patches.patchModules({ProgramFile()}, "kernel32.dll", false, procedure,
                                     reinterpret_cast<void*>(&FakeGetCurrentProcessId), "GetCurrentProcessId"));
    EXPECT_EQ(procedure, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetCurrentProcessId")));
    EXPECT_EQ(GetCurrentProcessId(), kFakeProcessId);
    // The address handed back still reaches the real function while the import is patched.
    EXPECT_EQ(reinterpret_cast<DWORD(WINAPI*)()>(procedure)(), realId);  // the replaced function, still reachable

    ASSERT_EQ(patches.entries().size(), 1u);
    EXPECT_EQ(patches.entries()[0].module, GetModuleHandleA(nullptr));
    EXPECT_EQ(patches.entries()[0].exportingModule, "kernel32.dll");
    EXPECT_EQ(patches.entries()[0].replaced, procedure);

    // Restoring puts every entry back and empties the list.
    patches.restoreAll();
    EXPECT_TRUE(patches.entries().empty());
    EXPECT_EQ(GetCurrentProcessId(), realId);
}

// An empty name stands for a module the program does not have (a run-time
// package), never for the program itself.
TEST(ImportPatches, EmptyModuleNamesAreSkipped) {
    const DWORD realId = ProcessIdThroughImports();
    faultra::ImportPatchList patches;
    void* procedure = nullptr;
    // Both names are empty, so no module is patched and the result is false.
    EXPECT_FALSE(patches.patchModules({"", ""}, "kernel32.dll", false, procedure,
                                      reinterpret_cast<void*>(&FakeGetCurrentProcessId), "GetCurrentProcessId"));
    EXPECT_TRUE(patches.entries().empty());
    EXPECT_EQ(GetCurrentProcessId(), realId);
}

TEST(ImportPatches, MissingImportFailsUnlessToldNotTo) {
    faultra::ImportPatchList patches;
    void* procedure = nullptr;
    try {
        // The test program does not import Beep. With the flag false the call throws an
        // EHookingError, which also counts as an EHookError.
        patches.patchModules({ProgramFile()}, "kernel32.dll", false, procedure,
                             reinterpret_cast<void*>(&FakeGetCurrentProcessId), "Beep");
        FAIL() << "no exception";
    } catch (const faultra::EHookingError& e) {
        EXPECT_EQ(e.message(), "Cannot hook the procedure \"kernel32.dll.Beep\".");
        EXPECT_TRUE(e.inheritsFrom("EHookError"));
    }
    EXPECT_NE(procedure, nullptr);  // the address is handed out all the same
    // With the flag true the same missing import gives false and leaves no entry.
    EXPECT_FALSE(patches.patchModules({ProgramFile()}, "kernel32.dll", true, procedure,
                                      reinterpret_cast<void*>(&FakeGetCurrentProcessId), "Beep"));
    EXPECT_TRUE(patches.entries().empty());
}

TEST(ImportPatches, NullProcedureAndModulesWithoutImports) {
    faultra::ImportPatchList patches;
    try {
        // A null procedure throws EProcNull whatever the flags, and its message uses the name
        // passed in.
        patches.patch(GetModuleHandleA(nullptr), "kernel32.dll", nullptr, false, false, "kernel32.dll.Nothing",
                      reinterpret_cast<void*>(&FakeGetCurrentProcessId));
        FAIL() << "no exception";
    } catch (const faultra::EProcNull& e) {
        EXPECT_EQ(e.message(), "Cannot hook a null procedure (\"kernel32.dll.Nothing\").");
    }
    // Memory that is no module at all has no headers to walk.
    static char notAModule[4096];
    void* procedure = reinterpret_cast<void*>(&GetCurrentProcessId);
    // With the fifth argument false, memory that is not a module throws; with it true, the call
    // returns null.
    EXPECT_THROW(patches.patch(reinterpret_cast<HMODULE>(notAModule), "kernel32.dll", procedure, false, false, "x",
                               reinterpret_cast<void*>(&FakeGetCurrentProcessId)),
                 faultra::EHookingError);
    EXPECT_EQ(patches.patch(reinterpret_cast<HMODULE>(notAModule), "kernel32.dll", procedure, false, true, "x",
                            reinterpret_cast<void*>(&FakeGetCurrentProcessId)),
              nullptr);
}

TEST(ImportPatches, ShutDownRestoresThem) {
    const DWORD realId = ProcessIdThroughImports();
    faultra::HookingLayer::Init();
    void* procedure = nullptr;
    // Patched through the layer's own list, so Done is what restores it.
    faultra::HookingLayer::Current()->imports.patchModules(
        {ProgramFile()}, "kernel32.dll", false, procedure, reinterpret_cast<void*>(&FakeGetCurrentProcessId), "GetCurrentProcessId");
    EXPECT_EQ(GetCurrentProcessId(), kFakeProcessId);
    faultra::HookingLayer::Done();
    EXPECT_EQ(GetCurrentProcessId(), realId);
}

}  // namespace
