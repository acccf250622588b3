#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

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

// Accessors of every option: strings by reference, the rest by value.
template <typename Value>
using OptionArg = std::conditional_t<std::is_scalar_v<Value>, Value, const Value&>;
#define FAULTRA_OPTION_SETTER_Own(Type, Name)
#define FAULTRA_OPTION_SETTER_Plain(Type, Name) \
    void Set##Name(OptionArg<Type> value) {     \
        values_.Name = value;                   \
        Changed();                              \
    }
#define FAULTRA_OPTION_ACCESSORS(Type, Name, Default, Names, Setter) \
    OptionArg<Type> Name() const { return values_.Name; }            \
    FAULTRA_OPTION_SETTER_##Setter(Type, Name)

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

    FAULTRA_OPTIONS(FAULTRA_OPTION_ACCESSORS, , )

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

#undef FAULTRA_OPTION_ACCESSORS
#undef FAULTRA_OPTION_SETTER_Plain
#undef FAULTRA_OPTION_SETTER_Own

}  // namespace faultra
