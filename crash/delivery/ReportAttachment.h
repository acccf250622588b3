#pragma once
#include <string>

namespace faultra {

// A file sent with a report and the name the recipient sees.
struct TReportAttachment {
    std::string path;
    std::string name;
};

}  // namespace faultra
