#pragma once
#include <string>
#include <vector>

namespace engine::paradox {

// Puts new versions of family files in place all at once or not at all. New
// versions are written beside their targets under a name no table lookup
// matches; commit() moves them in, and any failure puts every original back.
// Staged files that were never committed are removed.
class FamilySwap {
public:
    FamilySwap() = default;
    ~FamilySwap();
    FamilySwap(const FamilySwap&) = delete;
    FamilySwap& operator=(const FamilySwap&) = delete;

    // Where to write the new version of `target` (which may not exist yet).
    std::string stage(const std::string& target);
    bool commit();

private:
    struct Step {
        std::string target;
        std::string staged;
        bool movedOld = false;
        bool placedNew = false;
    };
    void rollBack();

    std::vector<Step> steps_;
    bool committed_ = false;
};

}  // namespace engine::paradox
