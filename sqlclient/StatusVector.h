#pragma once

namespace sqlclient {

class WireChannel;

// Reads a status vector off the wire; throws ESQLError with the server's
// codes and text when it holds an error. Warnings alone are not failures.
void ReadStatusVector(WireChannel& channel);

}  // namespace sqlclient
