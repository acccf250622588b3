/*
 * Carries out a staged replacement of family files. stage() records each target with a '~new' name
 * beside it. commit() swaps the files in one by one, noting what it moved, and rollBack() undoes
 * those notes in reverse. The destructor removes the staged files unless commit succeeded.
 */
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

bool FamilySwap::staged(const std::string& target) const {
    for (const Step& step : steps_)
        if (step.target == target) return true;
    return false;
}

FamilySwap::Result FamilySwap::commit(const KeepAs& keepAs) {
    for (Step& step : steps_) {
        if (FileExists(step.target)) {
            const std::string kept = keepAs ? keepAs(step.target) : std::string();
            // Moving the original where it is kept costs nothing on one volume.
            if (!kept.empty() && RenameFile(step.target, kept)) {
                step.setAside = kept;
            } else {
                if (!kept.empty()) {
                    // A failed copy means the backup cannot be kept, and a failed move to '~old'
                    // is a plain failure; both undo every step so far.
                    if (!CopyWholeFile(step.target, kept)) return rollBack(), Result::NotKept;
                    step.copiedTo = kept;
                }
                if (!RenameFile(step.target, OldName(step.target))) return rollBack(), Result::Failed;
                step.setAside = OldName(step.target);
            }
        }
        // A target that does not exist yet has nothing to set aside; the staged file simply takes
        // its name.
        if (!RenameFile(step.staged, step.target)) return rollBack(), Result::Failed;
        step.placedNew = true;
    }
    committed_ = true;
    // Originals waiting under '~old' are removed only once every new file is in place; originals
    // moved to a kept name stay there.
    for (const Step& step : steps_)
        if (step.setAside == OldName(step.target)) RemoveFile(step.setAside);
    return Result::Done;
}

void FamilySwap::rollBack() {
    // Undoing in reverse restores the last step first. Clearing each step's notes makes a repeated
    // rollBack do nothing, and steps not yet reached have nothing to undo.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        if (it->placedNew) RenameFile(it->target, it->staged);
        if (!it->setAside.empty()) RenameFile(it->setAside, it->target);
        if (!it->copiedTo.empty()) RemoveFile(it->copiedTo);
        it->placedNew = false;
        it->setAside.clear();
        it->copiedTo.clear();
    }
}

}  // namespace engine::paradox
