#include "crash/config/ModuleOptions.h"

#include "crash/config/EnvironmentReferences.h"
#include "crash/config/FileAccess.h"
#include "crash/config/OptionsStream.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace faultra {
namespace {

int streamVersion = CurrentDataVersion;

uintptr_t ModuleHandleOf(const std::string& fileName) {
#ifdef _WIN32
    if (!fileName.empty()) return reinterpret_cast<uintptr_t>(GetModuleHandleA(fileName.c_str()));
#else
    (void)fileName;
#endif
    return 0;
}

uintptr_t hostModule =
#ifdef _WIN32
    reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
#else
    0;
#endif

}  // namespace

int OptionsStreamVersion() { return streamVersion; }
void SetOptionsStreamVersion(int version) { streamVersion = version; }
uintptr_t RuntimeHostModule() { return hostModule; }
void SetRuntimeHostModule(uintptr_t instance) { hostModule = instance; }

TFaultraModuleOptions::TFaultraModuleOptions(std::string moduleFileName)
    : moduleFileName_(std::move(moduleFileName)), moduleInstance_(ModuleHandleOf(moduleFileName_)) {}

void TFaultraModuleOptions::SetHandlingEnabled(bool value) {
    handlingEnabled_ = value;
    Changed();
}

void TFaultraModuleOptions::SetFreezeDetection(bool value) {
    values_.FreezeDetection = value;
    Changed();
}

void TFaultraModuleOptions::SetLogCapacity(uint32_t value) {
    values_.LogCapacity = value == 0 ? 1 : value;
    Changed();
}

void TFaultraModuleOptions::Changed() {
    if (updateLock_ > 0 || moduleInstance_ != RuntimeHostModule()) return;
    Publish();
}

void TFaultraModuleOptions::SetDefaults() {
    BeginUpdate();
    values_ = OptionValues();
    filters_.Clear();
    EndUpdate();
    Changed();
}

std::string TFaultraModuleOptions::GetText(int index) const {
    return ExpandEnvironmentReferences(RawText(index));
}

void TFaultraModuleOptions::SetText(int index, const std::string& text) {
    values_.Texts.at(index) = text;
    Changed();
}

void TFaultraModuleOptions::Assign(const TFaultraModuleOptions* source) {
    if (source == nullptr) throw rtl::EConvertError("Impossible to assign nil as TFaultraModuleOptions.");
    if (source == this) return;
    const OptionValues& s = source->values_;
    BeginUpdate();
    filters_.CopyFrom(source->filters_);
    values_.Texts = s.Texts;
    SetTextsLanguage(s.TextsLanguage);
    SetSpareFlag(s.SpareFlag);
    SetSaveLog(s.SaveLog);
    SetFreezeDetection(s.FreezeDetection);
    SetFreezeTimeoutSecs(s.FreezeTimeoutSecs);
    SetSenderAddress(s.SenderAddress);
    SetSmtpServer(s.SmtpServer);
    SetSmtpServerPort(s.SmtpServerPort);
    SetSmtpLogin(s.SmtpLogin);
    SetSmtpLoginPassword(s.SmtpLoginPassword);
    SetFirstDialogTab(s.FirstDialogTab);
    SetApplyFilters(s.ApplyFilters);
    SetReportInMessageBody(s.ReportInMessageBody);
    SetTerminateButtonAction(s.TerminateButtonAction);
    SetLogFlags(s.LogFlags);
    SetLogCapacity(s.LogCapacity);
    SetTerminateButtonAfter(s.TerminateButtonAfter);
    SetLogLocation(s.LogLocation);
    SetMailRecipients(s.MailRecipients);
    SetMailSubjectLine(s.MailSubjectLine);
    SetMailBody(s.MailBody);
    SetMailDelivery(s.MailDelivery);
    SetReportItems(s.ReportItems);
    SetWebDelivery(s.WebDelivery);
    SetWebAddress(s.WebAddress);
    SetWebLogin(s.WebLogin);
    SetWebLoginPassword(s.WebLoginPassword);
    SetWebServerPort(s.WebServerPort);
    SetSendFlags(s.SendFlags);
    SetExtraAttachments(s.ExtraAttachments);
    SetDialogFlags(s.DialogFlags);
    SetDialogAutoCloseSecs(s.DialogAutoCloseSecs);
    SetSupportPage(s.SupportPage);
    SetHtmlTemplate(s.HtmlTemplate);
    SetCallStackFlags(s.CallStackFlags);
    SetBehaviourFlags(s.BehaviourFlags);
    SetRepeatAction(s.RepeatAction);
    SetRepeatCount(s.RepeatCount);
    SetRepeatMinutes(s.RepeatMinutes);
    SetProxyServer(s.ProxyServer);
    SetProxyLogin(s.ProxyLogin);
    SetProxyLoginPassword(s.ProxyLoginPassword);
    SetProxyServerPort(s.ProxyServerPort);
    SetTrackerLogin(s.TrackerLogin);
    SetTrackerLoginPassword(s.TrackerLoginPassword);
    SetTrackerAssignee(s.TrackerAssignee);
    SetTrackerProjectName(s.TrackerProjectName);
    SetTrackerCategoryName(s.TrackerCategoryName);
    SetTrackerTrialKey(s.TrackerTrialKey);
    SetZipArchivePassword(s.ZipArchivePassword);
    SetBuildSettings(s.BuildSettings);
    SetDialogKind(s.DialogKind);
    values_.LeakFlags = s.LeakFlags;
    reproduceSteps_ = source->reproduceSteps_;
    EndUpdate();
    Changed();
}

void TFaultraModuleOptions::SaveToStream(ByteWriter& stream) const {
    WriteOptionValues(stream, values_, filters_.All());
}

void TFaultraModuleOptions::SaveToFile(const std::string& fileName) const {
    ByteWriter stream;
    SaveToStream(stream);
    WriteWholeFile(fileName, stream.Data());
}

void TFaultraModuleOptions::LoadFromStream(ByteReader& stream) {
    // Read into copies so that damaged data changes nothing.
    OptionValues values = values_;
    std::vector<TFaultraExceptionFilter> filters;
    ReadOptionValues(stream, OptionsStreamVersion(), values, filters);
    BeginUpdate();
    values_ = std::move(values);
    filters_.Replace(std::move(filters));
    EndUpdate();
    Changed();
}

void TFaultraModuleOptions::LoadFromFile(const std::string& fileName) {
    const std::string data = ReadWholeFile(fileName);
    ByteReader stream(data);
    LoadFromStream(stream);
}

}  // namespace faultra
