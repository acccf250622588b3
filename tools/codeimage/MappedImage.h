#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace codeimage {

// A program or library mapped into this process the way the loader maps it
// (relocated; nothing in it runs), with the range of its code section.
class MappedImage {
public:
    explicit MappedImage(const std::string& path);
    ~MappedImage();
    MappedImage(const MappedImage&) = delete;
    MappedImage& operator=(const MappedImage&) = delete;

    uint32_t instance() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module_)); }
    const uint8_t* code() const { return code_; }
    size_t codeSize() const { return codeSize_; }

private:
    HMODULE module_;
    const uint8_t* code_ = nullptr;
    size_t codeSize_ = 0;
};

}  // namespace codeimage
