#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crash/config/ModuleOptions.h"

namespace faultra {

// The items of the report's general groups, in report order.
enum class GeneralItem : int {
    StartDate,
    NameDescription,
    VersionNumber,
    Parameters,
    CompilationDate,
    UpTime,
    Date,
    Address,
    ModuleName,
    ModuleVersion,
    Type,
    Message,
    Id,
    Count,
    Status,
    Note,
    UserId,
    UserName,
    Email,
    Company,
    Privileges,
    FormClass,
    FormText,
    ControlClass,
    ControlText,
    ComputerName,
    TotalMemory,
    FreeMemory,
    TotalDisk,
    FreeDisk,
    SystemUpTime,
    Processor,
    DisplayMode,
    DisplayDpi,
    VideoCard,
    Printer,
    OsType,
    OsBuild,
    OsUpdate,
    OsLanguage,
    OsCharset,
    IpAddress,
    Submask,
    Gateway,
    Dns1,
    Dns2,
    Dhcp,
    Count_
};
constexpr size_t kGeneralItemCount = static_cast<size_t>(GeneralItem::Count_);

struct GeneralValues {
    std::array<std::string, kGeneralItemCount> values;
    // Console and web-server programs have no active controls to show.
    bool activeControlsShown = true;

    std::string& operator[](GeneralItem item) { return values[static_cast<size_t>(item)]; }
    const std::string& operator[](GeneralItem item) const { return values[static_cast<size_t>(item)]; }
};

constexpr std::string_view kReportTitle = "FaultraLog 6.0.20";

// The general part: the title, an empty line, and groups 1 to 7 with the
// items whose `ReportItems` bits are set.
std::string GeneralPart(const GeneralValues& values, const TFaultraModuleOptions& options);

// One group numbered 8 ("Custom Information" or "Request"), ending in an
// empty line, as InsertReportGroup adds it.
std::string ReportGroupText(std::string_view label, const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace faultra
