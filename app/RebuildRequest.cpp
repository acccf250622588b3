/*
 * Lays out the 682-byte rebuild description. The table path, the driver type and the error-table
 * name sit at fixed offsets. Each of the seven arrays gets a 16-bit count and the 32-bit address
 * of a buffer that this object allocates. The buffers are kept in the unique_ptr members, so the
 * addresses written into bytes_ stay valid as long as the object lives.
 */
#include "app/RebuildRequest.h"

#include <cstring>

namespace app {
namespace {

constexpr unsigned kPathOffset = 0;
constexpr unsigned kTypeOffset = 261;
constexpr unsigned kErrorTableOffset = 293;
constexpr unsigned kOptionalParamsCount = 672, kOptionalParamsAddress = 674;
constexpr unsigned kOptionalDataAddress = 678;
constexpr unsigned kOptionalDataUnit = 128;

// The pointer is written as a 32-bit value in native byte order, through memcpy because the offset
// need not be aligned.
void PutAddress(uint8_t* at, const void* pointer) {
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
    std::memcpy(at, &address, sizeof address);
}

}  // namespace

RebuildRequest::RebuildRequest(const std::string& tablePath, const Counts& counts) {
    // At most 260 bytes are copied. bytes_ starts zeroed and the type field begins at 261, so byte
    // 260 stays zero and the path is always terminated.
    std::memcpy(bytes_ + kPathOffset, tablePath.c_str(), std::min<size_t>(tablePath.size(), kMaxPathLength));
    std::memcpy(bytes_ + kTypeOffset, "PARADOX", 7);
    std::memcpy(bytes_ + kErrorTableOffset, "Rebuild.DB", 10);
    placeArray(622, 628, counts.fields, 62, fields_);
    placeArray(632, 638, counts.indexes, 893, indexes_);
    placeArray(642, 648, counts.security, 1064, security_);
    placeArray(652, 658, counts.validity, 1219, validity_);
    placeArray(662, 668, counts.referential, 373, referential_);
    placeArray(kOptionalParamsCount, kOptionalParamsAddress, counts.optionalParams, 62, optionalParams_);
    // The optional data has no count field of its own. Its buffer holds optionalData units of 128
    // bytes plus one, so a count of 2 gives 257 bytes.
    optionalData_.reset(new uint8_t[static_cast<size_t>(counts.optionalData) * kOptionalDataUnit + 1]);
    PutAddress(bytes_ + kOptionalDataAddress, optionalData_.get());
}

void RebuildRequest::placeArray(unsigned countOffset, unsigned addressOffset, uint16_t count, unsigned entrySize,
                                std::unique_ptr<uint8_t[]>& storage) {
    // The count is stored as 2 native-order bytes. The buffer size is count * entrySize + 1; for
    // example, 3 fields of 62 bytes give 187 bytes.
    std::memcpy(bytes_ + countOffset, &count, sizeof count);
    // At least one byte, so that an empty array still has an address.
    storage.reset(new uint8_t[static_cast<size_t>(count) * entrySize + 1]);
    PutAddress(bytes_ + addressOffset, storage.get());
}

}  // namespace app
