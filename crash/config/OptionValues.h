#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "crash/config/DefaultTexts.h"

namespace faultra {

// Named bits of the option sets (bit 0 is the least significant).
enum LogFlag : int {
    SkipDuplicates, AskReproduceSteps, ResetOnNewVersion, ComputerNameInLogName,
    ModulesSections, CpuSections,
};
enum SendFlag : int {
    ShowSendProgress, ShowSendResult, SendWholeLog, AttachXmlCopy, AttachScreenshot,
    ScreenshotForegroundOnly, AttachLastHtmlPage, SendInBackground, StampAttachmentTime,
    StampAttachmentComputer,
};
enum DialogFlag : int {
    SendCheckedAtStart, ScreenshotCheckedAtStart, ShowCopyChoice, ShowDetailsControl,
    OpenDetailed, TopMost, OwnLook, ShowSendChoice, ShowScreenshotChoice, ShowHelpButton,
};
enum CallStackFlag : int {
    StackWalkModeA, StackWalkModeB, ListLibraryThreads, ListSystemThreads, CompactStackNames,
};
enum BehaviourFlag : int {
    PauseLibraryThreads, MainThreadNotPaused, PauseSystemThreads, MainModuleRule,
    ClipboardOnSendFailure, KeepPackageOnSendFailure, HandleSafecallErrors,
    AlwaysRunPreviousHandling, ReportHandledExceptions,
};
// `ReportItems` bit 19 is the privileges item and bit 20 the company item;
// the order of the labels is crossed there.
enum ReportItem : int { PrivilegesItem = 19, CompanyItem = 20, CustomInformationItem = 47 };

constexpr int ReportItemBits = 48;
constexpr uint64_t AllReportItems = (uint64_t{1} << ReportItemBits) - 1;

template <typename Set>
constexpr bool HasBit(Set set, int bit) { return (static_cast<uint64_t>(set) >> bit) & 1; }

template <typename Set>
constexpr Set Bits(std::initializer_list<int> bits) {
    uint64_t set = 0;
    for (int bit : bits) set |= uint64_t{1} << bit;
    return static_cast<Set>(set);
}

// Every stored option, in stream order, with its default. Filters are kept
// apart because they belong to their own list.
struct OptionValues {
    bool SpareFlag = false;
    bool ApplyFilters = true;
    uint8_t LogFlags = Bits<uint8_t>({ModulesSections, CpuSections});
    bool ReportInMessageBody = false;
    bool SaveLog = true;
    uint8_t FirstDialogTab = 0;
    bool FreezeDetection = false;
    uint32_t FreezeTimeoutSecs = 60;
    std::string SenderAddress = "faultra@localhost";
    std::string SmtpServer;
    uint16_t SmtpServerPort = 25;
    std::string SmtpLogin;
    std::string SmtpLoginPassword;
    uint8_t TerminateButtonAction = 2;
    uint32_t LogCapacity = 32;
    uint32_t TerminateButtonAfter = 3;
    std::string MailRecipients;
    std::string MailSubjectLine;
    uint8_t MailDelivery = 0;
    uint64_t ReportItems = AllReportItems;
    std::string LogLocation;
    uint8_t WebDelivery = 0;
    std::string WebAddress;
    std::string WebLogin;
    std::string WebLoginPassword;
    uint32_t WebServerPort = 0;
    std::string ExtraAttachments;
    uint16_t SendFlags = Bits<uint16_t>({ShowSendProgress, AttachScreenshot, AttachLastHtmlPage});
    uint16_t DialogFlags = Bits<uint16_t>({SendCheckedAtStart, ScreenshotCheckedAtStart, ShowCopyChoice,
                                           ShowDetailsControl, ShowSendChoice, ShowScreenshotChoice});
    uint32_t DialogAutoCloseSecs = 0;
    std::string SupportPage;
    std::string HtmlTemplate = DefaultHtmlTemplate();
    uint8_t CallStackFlags = Bits<uint8_t>({StackWalkModeA, StackWalkModeB, ListLibraryThreads, ListSystemThreads});
    uint16_t BehaviourFlags = Bits<uint16_t>({MainModuleRule, ClipboardOnSendFailure, HandleSafecallErrors});
    uint8_t LeakFlags = Bits<uint8_t>({1, 2, 3, 4});
    uint8_t RepeatAction = 2;
    uint32_t RepeatCount = 10;
    uint32_t RepeatMinutes = 1;
    uint8_t BuildSettings = 1;
    uint8_t DialogKind = 2;
    std::string ProxyServer;
    std::string ProxyLogin;
    std::string ProxyLoginPassword;
    uint16_t ProxyServerPort = 8080;
    std::string TrackerLogin;
    std::string TrackerLoginPassword;
    std::string TrackerAssignee;
    std::string TrackerProjectName;
    std::string TrackerCategoryName;
    std::string TrackerTrialKey;
    std::string ZipArchivePassword;
    std::string MailBody;
    TextSet Texts = DefaultTexts();
    std::string TextsLanguage = "English";

    bool operator==(const OptionValues&) const = default;
};

}  // namespace faultra
