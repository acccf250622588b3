#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteView.h"
#include "DebugInfoSource.h"
#include "TD32InfoScanner.h"

namespace faultra {

// A block starts or ends TD32 data when it carries "FB09" or "FB0A" at its
// end together with the distance back to the same signature.
bool PassesTD32SignatureTest(ByteView block);

// TD32 data of a module: from the loaded image's debug directory, else from
// the ".tds" file beside it; kept only when it parses as valid.
class TQXPeBorTD32Image {
public:
    explicit TQXPeBorTD32Image(const ForeignModule& module);

    uint32_t Instance() const { return instance_; }
    bool Present() const { return present_; }
    // Null unless the data was found and is valid.
    const TQXTD32InfoScanner* Scanner() const { return scanner_.get(); }

private:
    bool TakeFromImage(ByteView image);
    bool TakeFromFile(const std::string& modulePath);

    uint32_t instance_;
    std::vector<uint8_t> data_;
    std::unique_ptr<TQXTD32InfoScanner> scanner_;
    bool present_ = false;
};

}  // namespace faultra
