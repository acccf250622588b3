/*
 * Holds the process-wide HookingLayer, created by the "QHook" unit's initialisation and destroyed
 * by its finalisation, each run as a protected section. Done restores the import patches itself.
 * Deleting the layer then destroys the slot list and the detour list, whose destructors restore
 * the slots and undo the detours.
 */
#include "crash/hook/HookingLayer.h"

#include "crash/config/ProtectedSection.h"

namespace faultra {
namespace {

HookingLayer* current = nullptr;

void InitializeHookUnit() { RunProtectedSection(HookingLayer::Init, "QHook.Init"); }
void FinalizeHookUnit() { RunProtectedSection(HookingLayer::Done, "QHook.Done"); }

}  // namespace

const rtl::Unit kHookUnit = {"QHook", InitializeHookUnit, FinalizeHookUnit};

HookingLayer* HookingLayer::Current() { return current; }

void HookingLayer::Init() {
    // A repeated Init keeps the existing layer.
    if (!current) current = new HookingLayer();
}

void HookingLayer::Done() {
    if (!current) return;
    current->imports.restoreAll();
    delete current;
    current = nullptr;
}

void* ReplaceVirtualSlot(void** vtable, int index, void* method) {
    return current ? current->methods.replace(vtable, index, method) : nullptr;
}

bool RestoreVirtualSlot(void** vtable, int index) { return current && current->methods.restore(vtable, index); }

}  // namespace faultra
