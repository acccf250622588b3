#pragma once
#include <cstdint>
#include <string>

#include "ByteView.h"
#include "ForeignDebugReader.h"

namespace faultra {

// What a foreign source needs to know of its module.
struct ForeignModule {
    uint32_t instance = 0;
    std::string filePath;
    ByteView image;  // the loaded image, readable over its whole length
};

class TQXDebugInfoSource;

// Where a foreign source places an address.
struct TQXLocationInfo {
    uint32_t CodeAddress = 0;
    std::string UnitText;
    std::string Routine;
    int32_t LinesIntoRoutine = 0;
    int32_t SourceLine = 0;
    std::string SourceFile;
    const TQXDebugInfoSource* Origin = nullptr;
};

// Debug information for a module that comes from outside the module data.
// Each concrete source finds and loads its data in its constructor, which
// calls its own OpenSource.
class TQXDebugInfoSource {
public:
    virtual bool OpenSource() = 0;
    // Debug information addresses code relative to the first code section,
    // which starts 4096 bytes into the image.
    virtual uint32_t CodeOffset(uint32_t address) const;
    virtual bool HasData() const = 0;
    virtual bool Locate(uint32_t address, TQXLocationInfo& info) const = 0;
    virtual ~TQXDebugInfoSource() = default;

    TQXDebugInfoSource(const TQXDebugInfoSource&) = delete;
    TQXDebugInfoSource& operator=(const TQXDebugInfoSource&) = delete;

    uint32_t Instance() const { return module_.instance; }

protected:
    explicit TQXDebugInfoSource(ForeignModule module) : module_(std::move(module)) {}

    const ForeignModule& Module() const { return module_; }
    // The look-up every source shares, over its own reader.
    bool LocateIn(const ForeignDebugReader& reader, uint32_t address, TQXLocationInfo& info) const;

private:
    ForeignModule module_;
};

}  // namespace faultra
