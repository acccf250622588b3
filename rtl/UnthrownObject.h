#pragma once
#include <cxxabi.h>

#include <new>
#include <typeinfo>
#include <utility>

#include "rtl/RaiseHooks.h"

namespace rtl {

// An exception object that is reported without ever being thrown: it lives
// where a thrown one would, behind the header the C++ runtime keeps in front
// of thrown objects, so that whoever looks at it by address finds its type.
// Destroyed and freed with this holder.
template <class T>
class UnthrownObject {
public:
    template <class... Args>
    explicit UnthrownObject(Args&&... args) : object_(static_cast<T*>(abi::__cxa_allocate_exception(sizeof(T)))) {
        try {
            new (object_) T(std::forward<Args>(args)...);
        } catch (...) {
            abi::__cxa_free_exception(object_);
            throw;
        }
        PrepareThrownObject(object_, const_cast<std::type_info*>(&typeid(T)), &Destroy);
    }
    ~UnthrownObject() {
        object_->~T();
        abi::__cxa_free_exception(object_);
    }
    UnthrownObject(const UnthrownObject&) = delete;
    UnthrownObject& operator=(const UnthrownObject&) = delete;

    T* get() const { return object_; }

private:
    static void __thiscall Destroy(void* object) { static_cast<T*>(object)->~T(); }

    T* object_;
};

}  // namespace rtl
