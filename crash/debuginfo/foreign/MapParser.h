#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace faultra {

// A "segment:offset" address of the linker's MAP text.
struct MapAddress {
    uint16_t segment = 0;
    uint32_t offset = 0;
};

// A name inside the MAP text, kept as a position and read only when needed.
using MapName = const char*;

// The text a MapName stands for: "(text)" gives what lies between the
// parentheses; any other name ends at a line end, a space or "(".
std::string_view MapNameText(MapName name);

// Walks the detailed MAP text the linker writes and calls one operation per
// entry of its sections, in the order the file has them.
class TQXAbstractMapParser {
public:
    virtual void OnClassSegment(MapAddress address, uint32_t length, MapName group, MapName className) = 0;
    virtual void OnSegment(MapAddress address, uint32_t length, MapName className, MapName module) = 0;
    virtual void OnPublicByName(MapAddress address, MapName name) = 0;
    virtual void OnPublicByValue(MapAddress address, MapName name) = 0;
    virtual void OnLineUnit(MapName unit, MapName file) = 0;
    virtual void OnLineNumber(uint32_t line, MapAddress address) = 0;
    virtual ~TQXAbstractMapParser() = default;

    TQXAbstractMapParser(const TQXAbstractMapParser&) = delete;
    TQXAbstractMapParser& operator=(const TQXAbstractMapParser&) = delete;

    // The file was there and read.
    bool Loaded() const { return !text_.empty(); }

protected:
    // Loads the file when it exists; otherwise the parser stays empty.
    explicit TQXAbstractMapParser(const std::string& fileName);
    explicit TQXAbstractMapParser(std::string_view text);

    // Runs the operations over the text; derived constructors call it once
    // their own state is ready.
    void Parse();

private:
    class Cursor;

    // Ends with a zero byte so that names read through MapName stop there.
    std::vector<char> text_;
};

}  // namespace faultra
