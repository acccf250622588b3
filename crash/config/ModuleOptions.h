#pragma once
#include <cstdint>
#include <string>

#include "crash/config/ByteStream.h"
#include "crash/config/ExceptionFilters.h"
#include "crash/config/OptionValues.h"

namespace faultra {

// The format of the options stream that this runtime writes.
constexpr int CurrentDataVersion = 6020;

// The program-wide version that LoadFromStream obeys; whoever reads stored
// data sets it first from the data's own header.
int OptionsStreamVersion();
void SetOptionsStreamVersion(int version);

// The module that hosts the runtime's main instance (the program itself
// unless start-up says otherwise): only its options publish their changes.
uintptr_t RuntimeHostModule();
void SetRuntimeHostModule(uintptr_t instance);

#define FAULTRA_OPTION(Type, Name)                   \
    Type Name() const { return values_.Name; }       \
    void Set##Name(Type value) {                     \
        values_.Name = value;                        \
        Changed();                                   \
    }

// The options of one module that carries the runtime. The virtual operations
// keep this order: callers in other modules address them by slot.
class TFaultraModuleOptions {
public:
    explicit TFaultraModuleOptions(std::string moduleFileName);
    TFaultraModuleOptions(const TFaultraModuleOptions&) = delete;
    TFaultraModuleOptions& operator=(const TFaultraModuleOptions&) = delete;

    virtual void SetHandlingEnabled(bool value);  // slot 0
    virtual void SetFreezeDetection(bool value);  // slot 1
    virtual void Assign(const TFaultraModuleOptions* source);
    virtual void SetDefaults();
    virtual void SaveToStream(ByteWriter& stream) const;
    virtual void SaveToFile(const std::string& fileName) const;
    virtual void LoadFromStream(ByteReader& stream);
    virtual void LoadFromFile(const std::string& fileName);
    virtual void Publish() {}  // slot 8
    virtual void Refresh() {}  // slot 9
    virtual ~TFaultraModuleOptions() = default;

    const std::string& ModuleFileName() const { return moduleFileName_; }
    uintptr_t ModuleInstance() const { return moduleInstance_; }
    bool HandlingEnabled() const { return handlingEnabled_; }
    bool FreezeDetection() const { return values_.FreezeDetection; }

    void BeginUpdate() { ++updateLock_; }
    void EndUpdate() { --updateLock_; }
    int32_t UpdateLock() const { return updateLock_; }
    void Changed();

    // Text `index` with its environment references expanded.
    std::string GetText(int index) const;
    const std::string& RawText(int index) const { return values_.Texts.at(index); }
    void SetText(int index, const std::string& text);

    TFaultraExceptionsFilters& Filters() { return filters_; }
    const TFaultraExceptionsFilters& Filters() const { return filters_; }

    // Every stored option at once, for comparisons and the stream format.
    const OptionValues& Values() const { return values_; }

    const std::string& ReproduceSteps() const { return reproduceSteps_; }
    void SetReproduceSteps(const std::string& steps) { reproduceSteps_ = steps; }

    void SetLogCapacity(uint32_t value);  // 0 would keep no report at all
    uint32_t LogCapacity() const { return values_.LogCapacity; }
    void SetLeakFlags(uint8_t value) { values_.LeakFlags = value; }  // no notification
    uint8_t LeakFlags() const { return values_.LeakFlags; }

    FAULTRA_OPTION(bool, SpareFlag)
    FAULTRA_OPTION(bool, ApplyFilters)
    FAULTRA_OPTION(uint8_t, LogFlags)
    FAULTRA_OPTION(bool, ReportInMessageBody)
    FAULTRA_OPTION(bool, SaveLog)
    FAULTRA_OPTION(uint8_t, FirstDialogTab)
    FAULTRA_OPTION(uint32_t, FreezeTimeoutSecs)
    FAULTRA_OPTION(const std::string&, SenderAddress)
    FAULTRA_OPTION(const std::string&, SmtpServer)
    FAULTRA_OPTION(uint16_t, SmtpServerPort)
    FAULTRA_OPTION(const std::string&, SmtpLogin)
    FAULTRA_OPTION(const std::string&, SmtpLoginPassword)
    FAULTRA_OPTION(uint8_t, TerminateButtonAction)
    FAULTRA_OPTION(uint32_t, TerminateButtonAfter)
    FAULTRA_OPTION(const std::string&, MailRecipients)
    FAULTRA_OPTION(const std::string&, MailSubjectLine)
    FAULTRA_OPTION(uint8_t, MailDelivery)
    FAULTRA_OPTION(uint64_t, ReportItems)
    FAULTRA_OPTION(const std::string&, LogLocation)
    FAULTRA_OPTION(uint8_t, WebDelivery)
    FAULTRA_OPTION(const std::string&, WebAddress)
    FAULTRA_OPTION(const std::string&, WebLogin)
    FAULTRA_OPTION(const std::string&, WebLoginPassword)
    FAULTRA_OPTION(uint32_t, WebServerPort)
    FAULTRA_OPTION(const std::string&, ExtraAttachments)
    FAULTRA_OPTION(uint16_t, SendFlags)
    FAULTRA_OPTION(uint16_t, DialogFlags)
    FAULTRA_OPTION(uint32_t, DialogAutoCloseSecs)
    FAULTRA_OPTION(const std::string&, SupportPage)
    FAULTRA_OPTION(const std::string&, HtmlTemplate)
    FAULTRA_OPTION(uint8_t, CallStackFlags)
    FAULTRA_OPTION(uint16_t, BehaviourFlags)
    FAULTRA_OPTION(uint8_t, RepeatAction)
    FAULTRA_OPTION(uint32_t, RepeatCount)
    FAULTRA_OPTION(uint32_t, RepeatMinutes)
    FAULTRA_OPTION(uint8_t, BuildSettings)
    FAULTRA_OPTION(uint8_t, DialogKind)
    FAULTRA_OPTION(const std::string&, ProxyServer)
    FAULTRA_OPTION(const std::string&, ProxyLogin)
    FAULTRA_OPTION(const std::string&, ProxyLoginPassword)
    FAULTRA_OPTION(uint16_t, ProxyServerPort)
    FAULTRA_OPTION(const std::string&, TrackerLogin)
    FAULTRA_OPTION(const std::string&, TrackerLoginPassword)
    FAULTRA_OPTION(const std::string&, TrackerAssignee)
    FAULTRA_OPTION(const std::string&, TrackerProjectName)
    FAULTRA_OPTION(const std::string&, TrackerCategoryName)
    FAULTRA_OPTION(const std::string&, TrackerTrialKey)
    FAULTRA_OPTION(const std::string&, ZipArchivePassword)
    FAULTRA_OPTION(const std::string&, MailBody)
    FAULTRA_OPTION(const std::string&, TextsLanguage)

protected:
    void StoreHandlingEnabled(bool value) { handlingEnabled_ = value; }
    void StoreFreezeDetection(bool value) { values_.FreezeDetection = value; }

private:
    std::string moduleFileName_;
    uintptr_t moduleInstance_;
    int32_t updateLock_ = 0;
    bool handlingEnabled_ = true;
    std::string reproduceSteps_;
    OptionValues values_;
    TFaultraExceptionsFilters filters_{*this};
};

#undef FAULTRA_OPTION

}  // namespace faultra
