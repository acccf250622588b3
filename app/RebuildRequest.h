#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace app {

// The 682-byte description a rebuild hands to the library, with the arrays it
// points to; they are released with the object, whatever the outcome.
class RebuildRequest {
public:
    static constexpr unsigned kSize = 682;
    static constexpr unsigned kMaxPathLength = 260;

    struct Counts {
        uint16_t fields = 0, indexes = 0, security = 0, validity = 0, referential = 0, optionalParams = 0,
                 optionalData = 0;
    };

    // False (nothing built) when the path does not fit the description.
    static bool PathFits(const std::string& tablePath) { return tablePath.size() <= kMaxPathLength; }

    RebuildRequest(const std::string& tablePath, const Counts& counts);

    uint8_t* data() { return bytes_; }

private:
    void placeArray(unsigned countOffset, unsigned addressOffset, uint16_t count, unsigned entrySize,
                    std::unique_ptr<uint8_t[]>& storage);

    uint8_t bytes_[kSize] = {};
    std::unique_ptr<uint8_t[]> fields_, indexes_, security_, validity_, referential_, optionalParams_, optionalData_;
};

}  // namespace app
