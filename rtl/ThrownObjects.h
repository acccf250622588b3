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

// True at the end of the only catch block that holds the object itself
// (not a copy made by std::rethrow_exception) and does not throw it on:
// the object is freed once the block has ended.
bool CatchEndsWithObject(const void* object);

// The object of the exception being handled on this thread (the innermost
// catch block's), or null.
void* CurrentThrownObject();

}  // namespace rtl
