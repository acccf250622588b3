#include "engine/paradox/FamilySwap.h"

#include "engine/paradox/FileWriter.h"

namespace engine::paradox {

namespace {
std::string OldName(const std::string& target) { return target + "~old"; }
}  // namespace

FamilySwap::~FamilySwap() {
    if (committed_) return;
    for (const Step& step : steps_) RemoveFile(step.staged);
}

std::string FamilySwap::stage(const std::string& target) {
    steps_.push_back({target, target + "~new"});
    return steps_.back().staged;
}

bool FamilySwap::commit() {
    for (Step& step : steps_) {
        if (FileExists(step.target)) {
            if (!RenameFile(step.target, OldName(step.target))) return rollBack(), false;
            step.movedOld = true;
        }
        if (!RenameFile(step.staged, step.target)) return rollBack(), false;
        step.placedNew = true;
    }
    committed_ = true;
    for (const Step& step : steps_)
        if (step.movedOld) RemoveFile(OldName(step.target));
    return true;
}

void FamilySwap::rollBack() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        if (it->placedNew) RenameFile(it->target, it->staged);
        if (it->movedOld) RenameFile(OldName(it->target), it->target);
        it->placedNew = it->movedOld = false;
    }
}

}  // namespace engine::paradox
