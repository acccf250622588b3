#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ForeignDebugReader.h"
#include "MapParser.h"

namespace faultra {

// Keeps what the look-ups need from a MAP text: the code segments of the
// units, the routines by address, the accepted line numbers and where each
// source file's lines begin. Names stay in the text.
class TQXMapScanner : public TQXAbstractMapParser, public ForeignDebugReader {
public:
    explicit TQXMapScanner(const std::string& fileName);
    // For text already in memory.
    static std::unique_ptr<TQXMapScanner> FromText(std::string_view text);

    std::string UnitName(uint32_t offset) const override;
    std::string RoutineName(uint32_t offset, uint32_t& into) const override;
    uint32_t LineNumber(uint32_t offset, uint32_t& into) const override;
    std::string SourceFile(uint32_t offset) const override;
    bool HasCodeSegments() const { return !segments_.empty(); }
    // Start of the segment holding the offset, all bits set when none.
    uint32_t SegmentStart(uint32_t offset) const;

private:
    struct Segment {
        uint32_t start;
        uint64_t end;  // start + length, itself part of the segment
        MapName module;
    };
    struct NamedOffset {
        uint32_t offset;
        MapName name;
    };
    struct LineOffset {
        uint32_t offset;
        uint32_t line;
    };
    struct TextTag {};
    TQXMapScanner(TextTag, std::string_view text);

    void OnClassSegment(MapAddress, uint32_t, MapName, MapName) override {}
    void OnSegment(MapAddress address, uint32_t length, MapName className, MapName module) override;
    void OnPublicByName(MapAddress, MapName) override {}
    void OnPublicByValue(MapAddress address, MapName name) override;
    void OnLineUnit(MapName unit, MapName file) override;
    void OnLineNumber(uint32_t line, MapAddress address) override;
    void ParseAndTrim();
    const Segment* SegmentOf(uint32_t offset) const;
    // Index of the entry a look-up answers with, or -1.
    template <typename Entry>
    long EntryFor(const std::vector<Entry>& entries, uint32_t offset) const;

    std::vector<Segment> segments_;
    std::vector<NamedOffset> routines_;
    std::vector<LineOffset> lines_;
    std::vector<NamedOffset> sourceFiles_;
    MapName pendingFile_ = nullptr;
    std::optional<MapAddress> lastAcceptedLine_;
    uint64_t highestSegmentEnd_ = 0;
};

}  // namespace faultra
