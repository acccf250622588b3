/*
 * Holds one module's options and publishes changes only when the options belong to the runtime's
 * host module. Setters store a value and call Changed, which does nothing while an update is open
 * or when the module's handle differs from RuntimeHostModule. SetDefaults, Assign and
 * LoadFromStream place their changes between BeginUpdate and EndUpdate and then call Changed once.
 * The options stream version and the host module are file-wide values shared by every options
 * object.
 */
#include "crash/config/ModuleOptions.h"

#include "crash/config/EnvironmentReferences.h"
#include "crash/config/FileAccess.h"
#include "crash/config/OptionsStream.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace faultra {
namespace {

// LoadFromStream reads the stream layout from this value, so the caller sets it before each load.
int streamVersion = CurrentDataVersion;

uintptr_t ModuleHandleOf(const std::string& fileName) {
#ifdef _WIN32
    // An empty name gives 0, and a module not loaded in this process gives the null
    // GetModuleHandleA returns.
    if (!fileName.empty()) return reinterpret_cast<uintptr_t>(GetModuleHandleA(fileName.c_str()));
#else
    (void)fileName;
#endif
    return 0;
}

// Starts as the handle of the process's program on Windows and as 0 elsewhere.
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
    // Zero is raised to 1, so the stored capacity is never 0.
    values_.LogCapacity = value == 0 ? 1 : value;
    Changed();
}

void TFaultraModuleOptions::Changed() {
    // Options of any module other than the host are stored but not published.
    if (updateLock_ > 0 || moduleInstance_ != RuntimeHostModule()) return;
    Publish();
}

void TFaultraModuleOptions::SetDefaults() {
    BeginUpdate();
    values_ = OptionValues();
    filters_.Clear();
    EndUpdate();
    // Changed runs once after the update closes, so the whole reset is published together.
    Changed();
}

std::string TFaultraModuleOptions::GetText(int index) const {
    // Environment references are expanded on every read; the stored text keeps them unexpanded.
    return ExpandEnvironmentReferences(RawText(index));
}

void TFaultraModuleOptions::SetText(int index, const std::string& text) {
    // at throws for an index outside the texts instead of writing past them.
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
#define FAULTRA_ASSIGN_OPTION(Type, Name, ...) Set##Name(s.Name);
    // Each option listed in FAULTRA_OPTIONS is copied through its setter, so setter rules such as
    // LogCapacity's minimum of 1 also apply to assigned values.
    FAULTRA_OPTIONS(FAULTRA_ASSIGN_OPTION, , )
#undef FAULTRA_ASSIGN_OPTION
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
    // The layout comes from the file-wide stream version, not from this object.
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
