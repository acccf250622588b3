#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteView.h"
#include "TD32Symbols.h"

namespace faultra {

struct TQXSegmentInfo {
    uint16_t segment = 0;
    uint16_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct TQXModuleInfo {
    uint32_t nameIndex = 0;
    std::vector<TQXSegmentInfo> segments;
};

struct TQXLineInfo {
    uint32_t lineNo = 0;
    uint32_t offset = 0;
};

struct TQXSegmentRange {
    uint32_t start = 0;
    uint32_t end = 0;
};

struct TQXSourceModuleInfo {
    uint32_t nameIndex = 0;
    std::vector<TQXLineInfo> lines;
    std::vector<TQXSegmentRange> segments;
};

// Walks the subsection directories of a TD32 block and keeps names, modules,
// source files with their lines, and symbols. Any offset or count that does
// not fit the block, or a block that describes more bytes than it has, makes
// the whole data invalid.
class TQXTD32InfoParser {
public:
    // `data` must outlive the parser.
    explicit TQXTD32InfoParser(ByteView data);
    virtual ~TQXTD32InfoParser() = default;

    bool ValidData() const { return valid_; }
    // Empty for 0 and for an index without a name.
    const std::string& Name(uint32_t index) const;
    const std::vector<TQXModuleInfo>& Modules() const { return modules_; }
    const std::vector<TQXSourceModuleInfo>& SourceModules() const { return sourceModules_; }
    const std::vector<std::unique_ptr<TQXSymbolInfo>>& Symbols() const { return symbols_; }

protected:
    virtual bool ReadNames(ByteView subsection);
    virtual bool ReadSymbols(ByteView subsection);
    virtual bool ReadModule(ByteView subsection);
    virtual bool ReadSourceModule(ByteView subsection);

    // Walks the directories; the derived class calls it once it is built.
    void Analyse();

private:
    bool WalkDirectories();
    bool ReadSubsection(uint16_t type, ByteView subsection);
    bool ReadSourceFile(ByteView subsection, uint32_t entry, size_t& budget);

    ByteView data_;
    bool valid_ = false;
    std::vector<std::string> names_{std::string()};
    std::vector<TQXModuleInfo> modules_;
    std::vector<TQXSourceModuleInfo> sourceModules_;
    std::vector<std::unique_ptr<TQXSymbolInfo>> symbols_;
};

}  // namespace faultra
