#pragma once
#include <string>

namespace rtl {

// The file-open dialog in its old-style look: one file, the read-only flag
// set and its check box hidden.
class OpenDialog {
public:
    // `filter` is "Description|pattern|Description|pattern...".
    explicit OpenDialog(std::string filter) : filter_(std::move(filter)) {}

    // Shows the dialog; true when the user chose a file.
    bool execute();
    const std::string& fileName() const { return fileName_; }

private:
    std::string filter_;
    std::string fileName_;
};

}  // namespace rtl
