#pragma once
#include <cstddef>
#include <typeinfo>

namespace rtl {

// What the C++ runtime keeps in front of every thrown object. A crash
// reporter that is handed nothing but the object's address finds its type
// there; it must check that the header is readable first.
size_t ThrownObjectHeaderSize();
const void* ThrownObjectHeader(const void* object);
const std::type_info* ThrownTypeOf(const void* object);

// True while the object is on its way out of a catch block by `throw;`.
bool IsBeingRethrown(const void* object);
// True in the only catch block that holds the object: when it ends (and the
// object is not being rethrown) the object is freed.
bool IsLastCatchOf(const void* object);

// The object of the exception being handled on this thread (the innermost
// catch block's), or null.
void* CurrentThrownObject();

}  // namespace rtl
