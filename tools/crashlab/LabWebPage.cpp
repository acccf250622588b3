/*
 * Reads values out of a URL query and builds the HTML page the web build answers with. The page
 * names the program and the query it got, then lists every kind from the lab's table with its
 * description.
 */
#include "tools/crashlab/LabWebPage.h"

#include <algorithm>

#include "tools/crashlab/LabKinds.h"

namespace crashlab {

std::string QueryValue(const std::string& query, const std::string& name) {
    size_t start = 0;
    // Using <= lets a trailing empty pair be read. For "a=1&b=2" and name "b", the pairs are "a=1"
    // and then "b=2", giving "2". Values are not URL-decoded.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        // The first pair whose name matches wins, and a bare "name" with no '=' counts as absent.
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

std::string LabPage(const std::string& program, const std::string& query) {
    std::string page = "<html><head><title>" + program + "</title></head><body>\r\n<p>" + program +
                       " got the query \"" + query + "\". Ask for ?kind=KIND with one of:</p>\r\n<ul>\r\n";
    for (const LabKind& kind : LabKinds())
        page += std::string("<li>") + kind.name + ": " + kind.description + "</li>\r\n";
    return page + "</ul>\r\n</body></html>\r\n";
}

}  // namespace crashlab
