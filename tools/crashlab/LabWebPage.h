#pragma once
#include <string>

namespace crashlab {

// The value of `name` in a query "a=1&b=2"; empty when absent.
std::string QueryValue(const std::string& query, const std::string& name);

// The page a web build of the lab answers a request without a kind with:
// `program` got `query`, and the kinds it raises.
std::string LabPage(const std::string& program, const std::string& query);

}  // namespace crashlab
