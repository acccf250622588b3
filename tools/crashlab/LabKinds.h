#pragma once
#include <string>
#include <vector>

namespace crashlab {

// One kind of exception the lab raises: the name it is asked for by, what
// it is, and the routine that raises it.
struct LabKind {
    const char* name;
    const char* description;
    void (*raise)();
};

const std::vector<LabKind>& LabKinds();
const LabKind* FindLabKind(const std::string& name);

}  // namespace crashlab
