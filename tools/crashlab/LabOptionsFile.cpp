/*
 * Applies an options text over the runtime's live options by a round trip. The text is parsed on
 * top of the current values and filters, written into a byte stream with WriteOptionValues, then
 * read back by LoadFromStream. Both entry points raise std::runtime_error when the runtime has no
 * options object.
 */
#include "tools/crashlab/LabOptionsFile.h"

#include <stdexcept>

#include "crash/capture/StartUpFacts.h"
#include "crash/config/FileAccess.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/OptionsSource.h"
#include "crash/config/OptionsStream.h"

namespace crashlab {

namespace {

faultra::TFaultraModuleOptionsEx& LabOptions() {
    faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions();
    if (!options) throw std::runtime_error("the crash runtime is not active in this program");
    return *options;
}

}  // namespace

void ApplyOptionsFile(const std::string& path) {
    faultra::TFaultraModuleOptionsEx* options = &LabOptions();
    // Starting from the current values and filters means that every option the file leaves out
    // keeps what the lab already had.
    faultra::OptionsSource start{options->Values(), options->Filters().All()};
    const faultra::OptionsSource source = faultra::ParseOptionsSource(faultra::ReadWholeFile(path), std::move(start));
    faultra::ByteWriter stream;
    faultra::WriteOptionValues(stream, source.values, source.filters);
    faultra::ByteReader reader(stream.Data());
    // The reader is told the current data version before loading, matching the stream
    // WriteOptionValues has just produced.
    faultra::SetOptionsStreamVersion(faultra::CurrentDataVersion);
    options->LoadFromStream(reader);
}

void ApplyDialogKind(uint8_t kind) { LabOptions().SetDialogKind(kind); }

}  // namespace crashlab
