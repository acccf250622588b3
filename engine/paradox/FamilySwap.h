#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine::paradox {

// Puts new versions of family files in place all at once or not at all. New
// versions are written beside their targets under a name no table lookup
// matches; commit() moves them in, and any failure puts every original back.
// Staged files that were never committed are removed.
class FamilySwap {
public:
    // Where to keep the file a new version replaces; empty: nowhere, it is
    // removed once every new version is in place.
    using KeepAs = std::function<std::string(const std::string& target)>;
    enum class Result { Done, NotKept, Failed };

    FamilySwap() = default;
    ~FamilySwap();
    FamilySwap(const FamilySwap&) = delete;
    FamilySwap& operator=(const FamilySwap&) = delete;

    // Where to write the new version of `target` (which may not exist yet).
    std::string stage(const std::string& target);
    bool staged(const std::string& target) const;
    // A replaced file moves to where `keepAs` says, or is copied there when it
    // cannot move (another volume); NotKept when even the copy fails.
    Result commit(const KeepAs& keepAs = nullptr);

private:
    struct Step {
        std::string target;
        std::string staged;
        std::string setAside;  // where the original went: kept, or the name it waits under for removal
        std::string copiedTo;  // a kept copy made because the original could not move there
        bool placedNew = false;
    };
    void rollBack();

    std::vector<Step> steps_;
    bool committed_ = false;
};

}  // namespace engine::paradox
