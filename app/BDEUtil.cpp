/*
 * Wraps one table-utility library session in TBDEUtil: the constructor and destructor open and
 * close it, raising engine errors, and ReopenSession replaces the handle. While ProgressCallback
 * is registered, the engine reports progress into ProgressInfo. The callback reads the phase byte
 * and the percent from that buffer and moves the matching main-window bar. ProgressRegistration
 * pairs the registration with its removal.
 */
#include "app/BDEUtil.h"

#include <cstring>
#include <exception>

#include "app/MainForm.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/TableUtility.h"

namespace app {
namespace {

constexpr unsigned kPercentOffset = 0;
constexpr unsigned kPhaseByteOffset = 263;

// Only phases 0, 1, 2 and 8 have a bar; any other phase yields null, and that report moves
// nothing.
rtl::ProgressBar* BarOfPhase(uint8_t phase) {
    switch (phase) {
        case 0: return MainForm->PBHeader;
        case 1: return MainForm->PBIndexes;
        case 2: return MainForm->PBData;
        case 8: return MainForm->PBRebuild;
        default: return nullptr;
    }
}

}  // namespace

TBDEUtil::TBDEUtil() { engine::CheckStatus(TUInit(&Handle)); }

TBDEUtil::~TBDEUtil() noexcept(false) { engine::CheckStatus(TUExit(Handle)); }

bool TBDEUtil::GetTableProps(const std::string& tablePath) {
    // The library's zero result means success; any other result becomes false rather than an
    // exception.
    return TUFillCURProps(Handle, tablePath.c_str(), TableProps) == 0;
}

uint16_t TBDEUtil::TableProp(unsigned offset) const {
    uint16_t value;
    // memcpy rather than a cast, because the offset need not be aligned for uint16_t.
    std::memcpy(&value, TableProps + offset, sizeof value);
    return value;
}

void TBDEUtil::RegisterProgress() {
    engine::CheckStatus(engine::RegisterCallback(engine::kGeneralProgressCallback, 0, kProgressInfoSize,
                                                 ProgressInfo, ProgressCallback));
}

void TBDEUtil::UnregisterProgress() {
    // Unregistering is the same registration with a null callback.
    engine::CheckStatus(
        engine::RegisterCallback(engine::kGeneralProgressCallback, 0, kProgressInfoSize, ProgressInfo, nullptr));
}

void TBDEUtil::ReopenSession() {
    engine::CheckStatus(TUExit(Handle));
    engine::CheckStatus(TUInit(&Handle));
}

int32_t __stdcall TBDEUtil::ProgressCallback(int32_t callbackType, intptr_t, void* buffer) {
    if (callbackType != engine::kGeneralProgressCallback || !MainForm) return 0;
    const auto* record = static_cast<const uint8_t*>(buffer);
    if (rtl::ProgressBar* bar = BarOfPhase(record[kPhaseByteOffset])) {
        uint16_t percent;
        std::memcpy(&percent, record + kPercentOffset, sizeof percent);
        bar->setPosition(percent);
    }
    return 0;
}

ProgressRegistration::~ProgressRegistration() noexcept(false) {
    // While an operation's error is in flight, a second one must not replace it.
    if (std::uncaught_exceptions() > 0) {
        try {
            util_.UnregisterProgress();
        } catch (...) {
        }
        return;
    }
    util_.UnregisterProgress();
}

}  // namespace app
