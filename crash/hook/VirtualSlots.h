#pragma once
#include <windows.h>

#include <vector>

namespace faultra {

// Replaced entries of classes' virtual-method tables; every operation holds
// the list's critical section.
class THookedMethodsList {
public:
    struct Entry {
        void** vtable;  // the class
        void* previous;
        int index;
    };

    THookedMethodsList();
    ~THookedMethodsList();  // restores every entry
    THookedMethodsList(const THookedMethodsList&) = delete;
    THookedMethodsList& operator=(const THookedMethodsList&) = delete;

    // Writes `method` into slot `index` and returns the method it replaced;
    // for a slot that already holds `method`, the recorded previous method.
    void* replace(void** vtable, int index, void* method);
    // Puts the recorded previous method back; false when none is recorded.
    bool restore(void** vtable, int index);

    std::vector<Entry> entries() const;

private:
    mutable CRITICAL_SECTION lock_;
    std::vector<Entry> entries_;
};

}  // namespace faultra
