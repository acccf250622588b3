#pragma once
#include <string>
#include <string_view>

namespace faultra {

// Numbered groups of aligned label-and-value items, the form of the report's
// general part that the log file reads back.
class TLogItem {
public:
    // The first group gets number `firstSection` + 1.
    explicit TLogItem(int firstSection = 0);

    void Clear();
    void AddSection(std::string_view label);
    // Every item takes a number, shown or not, so that an item keeps its
    // number whatever is hidden before it.
    void AddItem(std::string_view label, std::string_view value, bool shown);
    // The groups without those left empty, every item's ": " aligned within
    // its group and each rule as wide as its group, lines ending in CR LF.
    std::string Render() const;

    int SectionNo() const { return sectionNo_; }
    int ItemNo() const { return itemNo_; }
    const std::string& Text() const { return text_; }

private:
    int firstSection_;
    int sectionNo_ = 0;
    int itemNo_ = 0;
    std::string text_;
};

}  // namespace faultra
