#pragma once
#include <string>

namespace rtl {

// Anything a form or the application owns and names.
class Component {
public:
    explicit Component(std::string name) : name_(std::move(name)) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }

    // Runs before the owner deletes the component (destruction events).
    virtual void beforeDestruction() {}

private:
    std::string name_;
};

}  // namespace rtl
