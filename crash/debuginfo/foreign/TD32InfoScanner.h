#pragma once
#include <string>

#include "ForeignDebugReader.h"
#include "TD32InfoParser.h"

namespace faultra {

// The look-ups over parsed TD32 data; nothing is answered when it is invalid.
class TQXTD32InfoScanner : public TQXTD32InfoParser, public ForeignDebugReader {
public:
    explicit TQXTD32InfoScanner(ByteView data);

    std::string UnitName(uint32_t offset) const override;
    std::string RoutineName(uint32_t offset, uint32_t& into) const override;
    uint32_t LineNumber(uint32_t offset, uint32_t& into) const override;
    std::string SourceFile(uint32_t offset) const override;

private:
    const TQXSourceModuleInfo* SourceModuleOf(uint32_t offset) const;
};

// A routine's stored name as the report shows it: "@Unit@Class@Method$args"
// becomes "Class.Method" inside unit "Unit"; names without "@" are kept.
std::string CleanTD32RoutineName(std::string name, const std::string& unit);

}  // namespace faultra
