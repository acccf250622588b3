/*
 * Builds the report's general part from a fixed table of seven groups. Each group pairs a label
 * text index with its items, and each item ties a value slot to a label text index and a bit of
 * the options' ReportItems mask. GeneralPart feeds every item, in table order, into a TLogItem
 * numbered from 1, and flags which ones are shown. TLogItem's rendering then drops groups left
 * empty and aligns the rest. ReportGroupText uses the same form for one extra group that
 * InsertReportGroup adds later.
 */
#include "crash/report/text/GeneralGroups.h"

#include "crash/config/OptionValues.h"
#include "crash/report/text/LogItem.h"

namespace faultra {
namespace {

// One report item: which value it shows, which text labels it, and which ReportItems bit decides
// whether it appears.
struct ItemSpec {
    GeneralItem item;
    int text;  // the label's index in the texts
    int bit;   // in ReportItems
};

struct GroupSpec {
    int text;
    std::vector<ItemSpec> items;
};

using G = GeneralItem;

// Built once on first call; the order here fixes the order and numbering of groups and items, so
// inserting an entry renumbers every item after it.
const std::vector<GroupSpec>& Groups() {
    static const std::vector<GroupSpec> groups = {
        {37,
         {{G::StartDate, 38, 0},
          {G::NameDescription, 39, 1},
          {G::VersionNumber, 40, 2},
          {G::Parameters, 41, 3},
          {G::CompilationDate, 42, 4},
          {G::UpTime, 43, 5}}},
        {44,
         {{G::Date, 45, 6},
          {G::Address, 46, 7},
          {G::ModuleName, 47, 8},
          {G::ModuleVersion, 48, 9},
          {G::Type, 49, 10},
          {G::Message, 50, 11},
          {G::Id, 51, 12},
          {G::Count, 52, 13},
          {G::Status, 53, 14},
          {G::Note, 54, 15}}},
        {55,
         {{G::UserId, 56, 16},
          {G::UserName, 57, 17},
          {G::Email, 58, 18},
          {G::Company, 59, CompanyItem},
          {G::Privileges, 60, PrivilegesItem}}},
        {61, {{G::FormClass, 62, 21}, {G::FormText, 63, 22}, {G::ControlClass, 64, 23}, {G::ControlText, 65, 24}}},
        {66,
         {{G::ComputerName, 67, 25},
          {G::TotalMemory, 68, 26},
          {G::FreeMemory, 69, 27},
          {G::TotalDisk, 70, 28},
          {G::FreeDisk, 71, 29},
          {G::SystemUpTime, 72, 30},
          {G::Processor, 73, 31},
          {G::DisplayMode, 74, 32},
          {G::DisplayDpi, 75, 33},
          {G::VideoCard, 76, 34},
          {G::Printer, 77, 35}}},
        {78,
         {{G::OsType, 79, 36},
          {G::OsBuild, 80, 37},
          {G::OsUpdate, 81, 38},
          {G::OsLanguage, 82, 39},
          {G::OsCharset, 83, 40}}},
        {84,
         {{G::IpAddress, 85, 41},
          {G::Submask, 86, 42},
          {G::Gateway, 87, 43},
          {G::Dns1, 88, 44},
          {G::Dns2, 89, 45},
          {G::Dhcp, 90, 46}}},
    };
    return groups;
}

constexpr int kActiveControlsGroup = 61;
constexpr int kInsertedGroupsFirstSection = 7;

}  // namespace

std::string GeneralPart(const GeneralValues& values, const TFaultraModuleOptions& options) {
    TLogItem groups(0);
    const uint64_t shown = options.ReportItems();
    for (const GroupSpec& group : Groups()) {
        groups.AddSection(options.GetText(group.text));
        for (const ItemSpec& item : group.items) {
            // A group whose label index is kActiveControlsGroup shows none of its items when the
            // values say there are no active controls, but its items still take their numbers.
            const bool allowed = group.text != kActiveControlsGroup || values.activeControlsShown;
            groups.AddItem(options.GetText(item.text), values[item.item], allowed && HasBit(shown, item.bit));
        }
    }
    return std::string(kReportTitle) + "\r\n\r\n" + groups.Render();
}

std::string ReportGroupText(std::string_view label, const std::vector<std::pair<std::string, std::string>>& items) {
    // Starting at 7 makes this group number 8; every item in it is shown, in the order given.
    TLogItem group(kInsertedGroupsFirstSection);
    group.AddSection(label);
    for (const auto& [name, value] : items) group.AddItem(name, value, true);
    return group.Render() + "\r\n";
}

}  // namespace faultra
