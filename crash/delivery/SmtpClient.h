#pragma once
#include <initializer_list>
#include <string>

#include "crash/delivery/ClientSocket.h"

namespace faultra {

// An SMTP connection: commands and their numbered replies.
class TFaultraClientSMTP : public TFaultraClientSocket {
public:
    TFaultraClientSMTP(std::string host, int timeoutMs, int port);

    // Connects and requires the server's 220 greeting.
    void Connect() override;
    // Sends the text as one command (CR LF added when missing) and requires a
    // reply whose code is one of those accepted. An empty text sends nothing
    // and yields false.
    bool Command(const std::string& text, std::initializer_list<int> accepted);

private:
    void RequireReply(std::initializer_list<int> accepted);
};

// The code at the start of a reply (its first line for a reply of several),
// or -1 when it does not start with a digit.
int SmtpReplyCode(const std::string& reply);
// A reply is whole when its last line is a final line ("250 ok", not "250-").
bool SmtpReplyComplete(const std::string& reply);

}  // namespace faultra
