/*
 * Replaces and restores entries of virtual-method tables, recording each slot's previous method so
 * that it can be put back. Every public operation holds the list's critical section through
 * Locked. WriteSlot uses a protected write for slots inside a loaded module's image and a plain
 * store for any other slot.
 */
#include "crash/hook/VirtualSlots.h"

#include "crash/hook/ProtectedWrite.h"

namespace faultra {
namespace {

class Locked {
public:
    explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    ~Locked() { LeaveCriticalSection(&lock_); }

private:
    CRITICAL_SECTION& lock_;
};

// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT keeps this lookup from adding a reference to the
// module.
bool InsideLoadedModule(const void* address) {
    HMODULE module = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(address), &module);
}

void WriteSlot(void** slot, void* method) {
    // Tables inside a module's image are read-only; others are plain memory.
    if (InsideLoadedModule(slot)) {
        ProtectedWrite(slot, &method, sizeof method);
    } else {
        *slot = method;
    }
}

}  // namespace

THookedMethodsList::THookedMethodsList() { InitializeCriticalSection(&lock_); }

THookedMethodsList::~THookedMethodsList() {
    {
        Locked hold(lock_);
        // Restores newest first, so a slot replaced twice ends with the method it held before its
        // first recorded replacement.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) WriteSlot(&it->vtable[it->index], it->previous);
        entries_.clear();
    }
    DeleteCriticalSection(&lock_);
}

void* THookedMethodsList::replace(void** vtable, int index, void* method) {
    Locked hold(lock_);
    void** slot = &vtable[index];
    // A different method always adds an entry, even for a slot replaced before; each entry
    // remembers the method it displaced directly.
    if (*slot != method) {
        void* previous = *slot;
        WriteSlot(slot, method);
        entries_.push_back({vtable, previous, index});
        return previous;
    }
    // When the slot already holds `method`, nothing is recorded. The first recorded previous
    // method for that slot is returned, or the method itself when the slot was never recorded.
    for (const Entry& entry : entries_)
        if (entry.vtable == vtable && entry.index == index) return entry.previous;
    return *slot;
}

bool THookedMethodsList::restore(void** vtable, int index) {
    Locked hold(lock_);
    // Uses the oldest matching entry: after A is replaced by B and then by C, restore writes A
    // back and keeps the entry that recorded B.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->vtable != vtable || it->index != index) continue;
        WriteSlot(&vtable[index], it->previous);
        entries_.erase(it);
        return true;
    }
    return false;
}

// Returns a copy taken while the lock is held.
std::vector<THookedMethodsList::Entry> THookedMethodsList::entries() const {
    Locked hold(lock_);
    return entries_;
}

}  // namespace faultra
