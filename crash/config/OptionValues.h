/*
 * Defines each flag option's bit names and the ordered table of every stored option as X-macro
 * lists. One bit list yields both the enum of bit numbers and the matching name array, and the one
 * option table yields the OptionValues members here and the accessors and setters in
 * TFaultraModuleOptions. A consumer passes its own macro for OPTION and its own text for the
 * FILTERS and TEXTS places, which mark where the filter list and the texts sit in the stream.
 * Options marked Own get no generated setter, so the class supplies its own, such as
 * SetFreezeDetection. HasBit and Bits test and build bit sets of any unsigned width through a
 * 64-bit value.
 */
#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

#include "crash/config/DefaultTexts.h"

namespace faultra {

// Named bits of the option sets, from bit 0 (the least significant) up.
#define FAULTRA_LOG_FLAGS(BIT) \
    BIT(SkipDuplicates)        \
    BIT(AskReproduceSteps) BIT(ResetOnNewVersion) BIT(ComputerNameInLogName) BIT(ModulesSections) BIT(CpuSections)
// In each list a name's position is its bit number. Here ShowSendProgress is bit 0,
// AttachScreenshot bit 4 and AttachMinidump bit 10, so the 11 names fit the 16-bit SendFlags, and
// the log list above runs from SkipDuplicates at bit 0 to CpuSections at bit 5. Inserting a name
// anywhere but the end renumbers every later bit and changes what stored values mean.
#define FAULTRA_SEND_FLAGS(BIT)                                                                                      \
    BIT(ShowSendProgress)                                                                                            \
    BIT(ShowSendResult)                                                                                              \
    BIT(SendWholeLog) BIT(AttachXmlCopy) BIT(AttachScreenshot) BIT(ScreenshotForegroundOnly) BIT(AttachLastHtmlPage) \
        BIT(SendInBackground) BIT(StampAttachmentTime) BIT(StampAttachmentComputer) BIT(AttachMinidump)
// Ten names, bits 0 to 9 of the 16-bit DialogFlags: ShowSendChoice is bit 7 and
// ShowScreenshotChoice bit 8.
#define FAULTRA_DIALOG_FLAGS(BIT)                                                                               \
    BIT(SendCheckedAtStart)                                                                                     \
    BIT(ScreenshotCheckedAtStart)                                                                               \
    BIT(ShowCopyChoice) BIT(ShowDetailsControl) BIT(OpenDetailed) BIT(TopMost) BIT(OwnLook) BIT(ShowSendChoice) \
        BIT(ShowScreenshotChoice) BIT(ShowHelpButton)
// Five names for the 8-bit CallStackFlags, from StackWalkModeA at bit 0 through CompactStackNames
// at bit 4.
#define FAULTRA_CALL_STACK_FLAGS(BIT) \
    BIT(StackWalkModeA) BIT(StackWalkModeB) BIT(ListLibraryThreads) BIT(ListSystemThreads) BIT(CompactStackNames)
// Nine names, from PauseLibraryThreads at bit 0 to ReportHandledExceptions at bit 8, so
// BehaviourFlags needs 16 bits.
#define FAULTRA_BEHAVIOUR_FLAGS(BIT)                                                                      \
    BIT(PauseLibraryThreads)                                                                              \
    BIT(MainThreadNotPaused)                                                                              \
    BIT(PauseSystemThreads) BIT(MainModuleRule) BIT(ClipboardOnSendFailure) BIT(KeepPackageOnSendFailure) \
        BIT(HandleSafecallErrors) BIT(AlwaysRunPreviousHandling) BIT(ReportHandledExceptions)

// Each name becomes an enumerator with no initializer, so its value is its position in the list,
// which is the bit number that HasBit and Bits take.
#define FAULTRA_BIT_ENUMERATOR(Name) Name,
// The same list stringized, so index i of a name array names bit i:
// kSendFlagNames[AttachScreenshot] is "AttachScreenshot".
#define FAULTRA_BIT_NAME(Name) #Name,
enum LogFlag : int { FAULTRA_LOG_FLAGS(FAULTRA_BIT_ENUMERATOR) };
enum SendFlag : int { FAULTRA_SEND_FLAGS(FAULTRA_BIT_ENUMERATOR) };
enum DialogFlag : int { FAULTRA_DIALOG_FLAGS(FAULTRA_BIT_ENUMERATOR) };
enum CallStackFlag : int { FAULTRA_CALL_STACK_FLAGS(FAULTRA_BIT_ENUMERATOR) };
enum BehaviourFlag : int { FAULTRA_BEHAVIOUR_FLAGS(FAULTRA_BIT_ENUMERATOR) };
using BitNames = std::span<const char* const>;
// Indexed by the enumerators above. An array's length is its count of named bits, which can be
// fewer than the option's width, as with 6 names for the 8-bit LogFlags.
inline constexpr const char* kLogFlagNames[] = {FAULTRA_LOG_FLAGS(FAULTRA_BIT_NAME)};
inline constexpr const char* kSendFlagNames[] = {FAULTRA_SEND_FLAGS(FAULTRA_BIT_NAME)};
inline constexpr const char* kDialogFlagNames[] = {FAULTRA_DIALOG_FLAGS(FAULTRA_BIT_NAME)};
inline constexpr const char* kCallStackFlagNames[] = {FAULTRA_CALL_STACK_FLAGS(FAULTRA_BIT_NAME)};
inline constexpr const char* kBehaviourFlagNames[] = {FAULTRA_BEHAVIOUR_FLAGS(FAULTRA_BIT_NAME)};
#undef FAULTRA_BIT_ENUMERATOR
#undef FAULTRA_BIT_NAME

// `ReportItems` bit 19 is the privileges item and bit 20 the company item;
// the order of the labels is crossed there.
enum ReportItem : int { PrivilegesItem = 19, CompanyItem = 20, CustomInformationItem = 47 };

// ReportItems keeps its items in the low 48 bits, and CustomInformationItem, 47, is the highest of
// them.
constexpr int ReportItemBits = 48;
// Bits 0 to 47 set, 0xFFFFFFFFFFFF. This is both the default of ReportItems, with every item on,
// and the bound that kLargestOptionValue gives a uint64_t option.
constexpr uint64_t AllReportItems = (uint64_t{1} << ReportItemBits) - 1;

// Works for any integral set or enum by widening it to 64 bits first. A bit beyond the set's width
// reads 0, and bit must stay below 64. With the default SendFlags of 81, AttachScreenshot (bit 4)
// gives 81 >> 4 = 5, which is odd, so true; ShowSendResult (bit 1) gives 40, which is even, so
// false.
template <typename Set>
constexpr bool HasBit(Set set, int bit) {
    return (static_cast<uint64_t>(set) >> bit) & 1;
}

// Set cannot be deduced from the list, so callers name it. Bits<uint16_t>({ShowSendProgress,
// AttachScreenshot, AttachLastHtmlPage}) is 1 + 16 + 64 = 81, and Bits<uint8_t>({1, 2, 3, 4}), the
// LeakFlags default, is 30.
template <typename Set>
constexpr Set Bits(std::initializer_list<int> bits) {
    uint64_t set = 0;
    // A duplicate bit sets the same bit again with no effect. Bits at or past the width of Set are
    // dropped by the final cast, and each bit must stay below 64.
    for (int bit : bits) set |= uint64_t{1} << bit;
    return static_cast<Set>(set);
}

// Every stored option in stream order: its type, name, default, the names of
// its bits (for the options file) and whether the options class sets it
// through a `Plain` setter that publishes the change or through its `Own`.
// The stream holds the filter list at FILTERS and the texts at TEXTS.
#define FAULTRA_OPTIONS(OPTION, FILTERS, TEXTS)                                                                      \
    OPTION(bool, SpareFlag, false, {}, Plain)                                                                        \
    OPTION(bool, ApplyFilters, true, {}, Plain)                                                                      \
    OPTION(uint8_t, LogFlags, Bits<uint8_t>({ModulesSections, CpuSections}), faultra::kLogFlagNames, Plain)          \
    OPTION(bool, ReportInMessageBody, false, {}, Plain)                                                              \
    OPTION(bool, SaveLog, true, {}, Plain)                                                                           \
    OPTION(uint8_t, FirstDialogTab, 0, {}, Plain)                                                                    \
    OPTION(bool, FreezeDetection, false, {}, Own)                                                                    \
    OPTION(uint32_t, FreezeTimeoutSecs, 60, {}, Plain)                                                               \
    OPTION(std::string, SenderAddress, "faultra@localhost", {}, Plain)                                               \
    OPTION(std::string, SmtpServer, {}, {}, Plain)                                                                   \
    OPTION(uint16_t, SmtpServerPort, 25, {}, Plain)                                                                  \
    OPTION(std::string, SmtpLogin, {}, {}, Plain)                                                                    \
    OPTION(std::string, SmtpLoginPassword, {}, {}, Plain)                                                            \
    OPTION(uint8_t, TerminateButtonAction, 2, {}, Plain)                                                             \
    OPTION(uint32_t, LogCapacity, 32, {}, Own)                                                                       \
    OPTION(uint32_t, TerminateButtonAfter, 3, {}, Plain)                                                             \
    OPTION(std::string, MailRecipients, {}, {}, Plain)                                                               \
    OPTION(std::string, MailSubjectLine, {}, {}, Plain)                                                              \
    OPTION(uint8_t, MailDelivery, 0, {}, Plain)                                                                      \
    OPTION(uint64_t, ReportItems, AllReportItems, {}, Plain)                                                         \
    OPTION(std::string, LogLocation, {}, {}, Plain)                                                                  \
    OPTION(uint8_t, WebDelivery, 0, {}, Plain)                                                                       \
    OPTION(std::string, WebAddress, {}, {}, Plain)                                                                   \
    OPTION(std::string, WebLogin, {}, {}, Plain)                                                                     \
    OPTION(std::string, WebLoginPassword, {}, {}, Plain)                                                             \
    OPTION(uint32_t, WebServerPort, 0, {}, Plain)                                                                    \
    OPTION(std::string, ExtraAttachments, {}, {}, Plain)                                                             \
    OPTION(uint16_t, SendFlags, Bits<uint16_t>({ShowSendProgress, AttachScreenshot, AttachLastHtmlPage}),            \
           faultra::kSendFlagNames, Plain)                                                                           \
    OPTION(uint16_t, DialogFlags,                                                                                    \
           Bits<uint16_t>({SendCheckedAtStart, ScreenshotCheckedAtStart, ShowCopyChoice, ShowDetailsControl,         \
                           ShowSendChoice, ShowScreenshotChoice}),                                                   \
           faultra::kDialogFlagNames, Plain)                                                                         \
    OPTION(uint32_t, DialogAutoCloseSecs, 0, {}, Plain)                                                              \
    OPTION(std::string, SupportPage, {}, {}, Plain)                                                                  \
    OPTION(std::string, HtmlTemplate, DefaultHtmlTemplate(), {}, Plain)                                              \
    OPTION(uint8_t, CallStackFlags,                                                                                  \
           Bits<uint8_t>({StackWalkModeA, StackWalkModeB, ListLibraryThreads, ListSystemThreads}),                   \
           faultra::kCallStackFlagNames, Plain)                                                                      \
    OPTION(uint16_t, BehaviourFlags, Bits<uint16_t>({MainModuleRule, ClipboardOnSendFailure, HandleSafecallErrors}), \
           faultra::kBehaviourFlagNames, Plain)                                                                      \
    OPTION(uint8_t, LeakFlags, Bits<uint8_t>({1, 2, 3, 4}), {}, Plain)                                               \
    OPTION(uint8_t, RepeatAction, 2, {}, Plain)                                                                      \
    OPTION(uint32_t, RepeatCount, 10, {}, Plain)                                                                     \
    OPTION(uint32_t, RepeatMinutes, 1, {}, Plain)                                                                    \
    OPTION(uint8_t, BuildSettings, 1, {}, Plain)                                                                     \
    OPTION(uint8_t, DialogKind, 2, {}, Plain)                                                                        \
    OPTION(std::string, ProxyServer, {}, {}, Plain)                                                                  \
    OPTION(std::string, ProxyLogin, {}, {}, Plain)                                                                   \
    OPTION(std::string, ProxyLoginPassword, {}, {}, Plain)                                                           \
    OPTION(uint16_t, ProxyServerPort, 8080, {}, Plain)                                                               \
    OPTION(std::string, TrackerLogin, {}, {}, Plain)                                                                 \
    OPTION(std::string, TrackerLoginPassword, {}, {}, Plain)                                                         \
    OPTION(std::string, TrackerAssignee, {}, {}, Plain)                                                              \
    OPTION(std::string, TrackerProjectName, {}, {}, Plain)                                                           \
    OPTION(std::string, TrackerCategoryName, {}, {}, Plain)                                                          \
    OPTION(std::string, TrackerTrialKey, {}, {}, Plain)                                                              \
    OPTION(std::string, ZipArchivePassword, {}, {}, Plain)                                                           \
    FILTERS                                                                                                          \
    OPTION(std::string, MailBody, {}, {}, Plain)                                                                     \
    TEXTS                                                                                                            \
    OPTION(std::string, TextsLanguage, "English", {}, Plain)

// The largest value an option of type `Value` takes: `ReportItems` has 48 bits.
template <typename Value>
constexpr uint64_t kLargestOptionValue = std::is_same_v<Value, uint64_t> ? AllReportItems
                                                                         : std::numeric_limits<Value>::max();

// Filters are kept apart because they belong to their own list.
struct OptionValues {
// Only the type, name and default are used; the bit names and setter kind are swallowed by the
// variadic part. FILTERS and TEXTS are left empty, so no filter members arise and Texts is
// declared separately below. Each member starts at its default, such as DialogFlags at 0x18F and
// BehaviourFlags at 0x58.
#define FAULTRA_OPTION_MEMBER(Type, Name, Default, ...) Type Name = Default;
    FAULTRA_OPTIONS(FAULTRA_OPTION_MEMBER, , )
#undef FAULTRA_OPTION_MEMBER
    TextSet Texts = DefaultTexts();

    // Compares every member in declaration order, Texts included, and strings by content, so two
    // sets are equal only when every option matches.
    bool operator==(const OptionValues&) const = default;
};

}  // namespace faultra
