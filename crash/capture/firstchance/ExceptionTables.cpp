/*
 * Reads a routine's C++ exception table to find the call-site record that covers an address, then
 * follows that record's chain of actions into handler clauses. TableReader walks the bytes,
 * decoding the tables' pointer formats relative to the current address or the routine's start. The
 * header's type-table end anchors TypeEntry, which indexes type_info pointers backwards from it.
 * ReadCallSiteHandlers reads the header, scans the sorted call sites and then decodes the action
 * chain.
 */
#include "crash/capture/firstchance/ExceptionTables.h"

#include <cstring>

namespace faultra {
namespace {

// Pointer encodings of the tables (the DWARF exception-header values).
constexpr uint8_t kOmit = 0xFF;
// The computed value is an address that holds the real pointer.
constexpr uint8_t kIndirect = 0x80;
enum : uint8_t {
    kAbsolute = 0x00,
    kUleb128 = 0x01,
    kUdata2 = 0x02,
    kUdata4 = 0x03,
    kUdata8 = 0x04,
    kSleb128 = 0x09,
    kSdata2 = 0x0A,
    kSdata4 = 0x0B,
    kSdata8 = 0x0C
};
// kAligned first rounds the position up to pointer size and then reads a full pointer.
enum : uint8_t { kPlain = 0x00, kPcRelative = 0x10, kFunctionRelative = 0x40, kAligned = 0x50 };

class TableReader {
public:
    TableReader(const uint8_t* at, uintptr_t functionStart) : at_(at), functionStart_(functionStart) {}

    const uint8_t* position() const { return at_; }
    void moveTo(const uint8_t* at) { at_ = at; }
    bool failed() const { return failed_; }

    uint8_t byte() { return *at_++; }

    uintptr_t uleb128() { return leb128(false); }
    intptr_t sleb128() { return static_cast<intptr_t>(leb128(true)); }

    // The low nibble picks the stored format and bits 0x70 pick the base. For example, 0x1B
    // (pc-relative, signed 4 bytes) holding -16 at address A gives A-16.
    uintptr_t encoded(uint8_t encoding) {
        if (encoding == kAligned) {
            const auto address = reinterpret_cast<uintptr_t>(at_);
            // With 8-byte pointers, position 0x1003 rounds up to 0x1008.
            at_ = reinterpret_cast<const uint8_t*>((address + sizeof(void*) - 1) & ~(sizeof(void*) - 1));
            return fixed<uintptr_t>();
        }
        // A pc-relative value is relative to where it is stored, so the start is kept before the
        // read advances.
        const uint8_t* start = at_;
        uintptr_t value = 0;
        switch (encoding & 0x0F) {
            case kAbsolute:
                value = fixed<uintptr_t>();
                break;
            case kUleb128:
                value = uleb128();
                break;
            case kUdata2:
                value = fixed<uint16_t>();
                break;
            case kUdata4:
                value = fixed<uint32_t>();
                break;
            case kUdata8:
                value = static_cast<uintptr_t>(fixed<uint64_t>());
                break;
            case kSleb128:
                value = static_cast<uintptr_t>(sleb128());
                break;
            case kSdata2:
                value = static_cast<uintptr_t>(fixed<int16_t>());
                break;
            case kSdata4:
                value = static_cast<uintptr_t>(fixed<int32_t>());
                break;
            case kSdata8:
                value = static_cast<uintptr_t>(fixed<int64_t>());
                break;
            default:
                failed_ = true;
                return 0;
        }
        // Zero stays zero whatever the base: the tables use it for no landing pad, and for a null
        // type, which means catch-all.
        if (value == 0) return 0;
        switch (encoding & 0x70) {
            case kPlain:
                break;
            case kPcRelative:
                value += reinterpret_cast<uintptr_t>(start);
                break;
            case kFunctionRelative:
                value += functionStart_;
                break;
            default:
                failed_ = true;
                return 0;  // bases this platform's tables do not use
        }
        if (encoding & kIndirect) std::memcpy(&value, reinterpret_cast<const void*>(value), sizeof value);
        return value;
    }

    // Masking three bits gives signed forms the size of their unsigned forms, so 0x0B (signed 4)
    // maps to 3 and gives 4. Every other format takes pointer size.
    static size_t encodedSize(uint8_t encoding) {
        switch (encoding & 0x07) {
            case kUdata2:
                return 2;
            case kUdata4:
                return 4;
            case kUdata8:
                return 8;
            default:
                return sizeof(void*);
        }
    }

private:
    // Seven bits a byte, least significant first; a signed value takes the
    // sign of its last byte's bit 6.
    uintptr_t leb128(bool isSigned) {
        // Bytes 0xE5 0x8E 0x26 give 0x65 + (0x0E<<7) + (0x26<<14) = 624485. The single signed byte
        // 0x7F has bit 6 set and gives -1.
        uintptr_t value = 0;
        unsigned shift = 0;
        uint8_t b;
        do {
            b = *at_++;
            // Bits past the value's width are dropped, but their bytes are still consumed, so the
            // position stays right.
            if (shift < 8 * sizeof value) value |= static_cast<uintptr_t>(b & 0x7F) << shift;
            shift += 7;
        } while (b & 0x80);
        if (isSigned && shift < 8 * sizeof value && (b & 0x40)) value |= ~uintptr_t{0} << shift;
        return value;
    }

    template <class T>
    T fixed() {
        // Copied bytewise because values in the table need not be aligned.
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

    const uint8_t* at_;
    uintptr_t functionStart_;
    bool failed_ = false;
};

// The tables' header: where the type table ends and the actions begin.
struct TableHeader {
    // kOmit means the table has no type section, so filters cannot be resolved.
    uint8_t typeEncoding = kOmit;
    const uint8_t* typeTableEnd = nullptr;
    uint8_t callSiteEncoding = 0;
    const uint8_t* callSitesEnd = nullptr;
};

// Entries run backwards: index 1 ends at typeTableEnd, and with 4-byte entries index 2 starts 8
// bytes before it. failed only ever turns true.
const std::type_info* TypeEntry(const TableHeader& header, uintptr_t index, uintptr_t functionStart, bool& failed) {
    TableReader reader(header.typeTableEnd - index * TableReader::encodedSize(header.typeEncoding), functionStart);
    const uintptr_t type = reader.encoded(header.typeEncoding);
    failed = failed || reader.failed();
    return reinterpret_cast<const std::type_info*>(type);
}

}  // namespace

bool ReadCallSiteHandlers(const uint8_t* lsda, uintptr_t regionStart, uintptr_t ip, CallSiteHandlers& handlers) {
    handlers = {};
    TableReader reader(lsda, regionStart);
    TableHeader header;
    const uint8_t landingPadEncoding = reader.byte();
    // The landing-pad base is read to move past it and then ignored; regionStart serves as the
    // base.
    if (landingPadEncoding != kOmit) reader.encoded(landingPadEncoding);
    header.typeEncoding = reader.byte();
    if (header.typeEncoding != kOmit) {
        // The offset counts from the position just after itself.
        const uintptr_t offset = reader.uleb128();
        header.typeTableEnd = reader.position() + offset;
    }
    header.callSiteEncoding = reader.byte();
    const uintptr_t callSitesLength = reader.uleb128();
    header.callSitesEnd = reader.position() + callSitesLength;
    // The action table starts right where the call-site table ends.
    const uint8_t* actions = header.callSitesEnd;

    uintptr_t landingPad = 0;
    uintptr_t action = 0;
    bool listed = false;
    while (reader.position() < header.callSitesEnd && !reader.failed()) {
        const uintptr_t start = reader.encoded(header.callSiteEncoding);
        const uintptr_t length = reader.encoded(header.callSiteEncoding);
        landingPad = reader.encoded(header.callSiteEncoding);
        action = reader.uleb128();
        // The table is sorted by address.
        if (ip < regionStart + start) break;
        if (ip < regionStart + start + length) {
            listed = true;
            break;
        }
    }
    if (reader.failed()) return false;
    if (!listed) {
        handlers.unlisted = true;
        return true;
    }
    // A listed call with no landing pad has nothing run for it: empty clauses.
    if (landingPad == 0) return true;
    // Action 0 means a landing pad for cleanup only.
    if (action == 0) {
        handlers.clauses.push_back({CallSiteHandlers::Clause::Kind::Cleanup, nullptr, {}});
        return true;
    }

    bool failed = false;
    // action is a 1-based byte offset into the action table.
    for (const uint8_t* record = actions + action - 1;;) {
        reader.moveTo(record);
        const intptr_t filter = reader.sleb128();
        // The link to the next record counts from the link's own position, not from the record's
        // start.
        const uint8_t* displacementAt = reader.position();
        const intptr_t displacement = reader.sleb128();
        if (filter == 0) {
            handlers.clauses.push_back({CallSiteHandlers::Clause::Kind::Cleanup, nullptr, {}});
        } else if (filter > 0) {
            // A positive filter indexes the type table; a null type there marks catch(...).
            if (!header.typeTableEnd) return false;
            const std::type_info* type = TypeEntry(header, static_cast<uintptr_t>(filter), regionStart, failed);
            handlers.clauses.push_back(
                {type ? CallSiteHandlers::Clause::Kind::Catch : CallSiteHandlers::Clause::Kind::CatchAll, type, {}});
        } else {
            if (!header.typeTableEnd) return false;
            CallSiteHandlers::Clause throwList{CallSiteHandlers::Clause::Kind::ThrowList, nullptr, {}};
            // A negative filter f puts a zero-terminated list of type indices at byte offset -f-1
            // from typeTableEnd, so f = -1 starts exactly there.
            reader.moveTo(header.typeTableEnd - filter - 1);
            for (uintptr_t index; (index = reader.uleb128()) != 0 && !failed;)
                throwList.allowed.push_back(TypeEntry(header, index, regionStart, failed));
            handlers.clauses.push_back(std::move(throwList));
        }
        if (failed) return false;
        // Displacement 0 ends the chain.
        if (displacement == 0) break;
        record = displacementAt + displacement;
    }
    return true;
}

}  // namespace faultra
