#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sqlclient {

// One error code of a status vector and the arguments that follow it.
struct StatusEntry {
    int32_t code;
    std::vector<std::string> arguments;
};

// The readable text of a status vector, one line per code, the lines after
// the first led by "-" as the server family's own tools print them. The
// server sends codes and arguments, not texts: codes without a known
// template read "Error code N" with their arguments.
std::string ServerMessageText(const std::vector<StatusEntry>& entries);

}  // namespace sqlclient
