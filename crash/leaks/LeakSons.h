#pragma once
#include <vector>

#include "crash/debuginfo/stack/LeakGroup.h"

namespace faultra {

// Folds the leaks of blocks allocated while a leaked object was being
// constructed into that object's leak: their sizes join its total and they
// are no leaks of their own any more. A leak is such a son when its call
// sites, going out from its allocation, hold the call of the object's
// constructor that followed the object's allocation: a direct call of a
// constructor of the object's class, made by the routine that allocated the
// object and after that allocation. A son's own sons are folded into it
// first. The leaks keep their order; the code addresses are looked up, so
// the runtime must be up.
void FoldSons(std::vector<LeakedBlocks>& leaks);

}  // namespace faultra
