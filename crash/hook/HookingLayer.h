#pragma once
#include "crash/hook/Detours.h"
#include "crash/hook/ImportPatches.h"
#include "crash/hook/VirtualSlots.h"
#include "rtl/UnitTable.h"

namespace faultra {

// The hooking layer's lists, alive from "QHook.Init" to "QHook.Done".
struct HookingLayer {
    // Destroyed in reverse: the slots are restored before the detours go.
    DetourList detours;
    THookedMethodsList methods;
    ImportPatchList imports;

    // Null before start-up and after shut-down.
    static HookingLayer* Current();
    static void Init();
    // Restores the import patches, then the virtual slots, then undoes the
    // detours from the last to the first.
    static void Done();
};

// Virtual-slot replacement through the layer's list: without a list, replace
// returns null and restore false.
void* ReplaceVirtualSlot(void** vtable, int index, void* method);
bool RestoreVirtualSlot(void** vtable, int index);

// The unit that starts and ends the hooking layer in the program's unit table.
extern const rtl::Unit kHookUnit;

}  // namespace faultra
