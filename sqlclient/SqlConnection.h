#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sqlclient/SqlConnectionSettings.h"
#include "sqlclient/WireChannel.h"

namespace sqlclient {

// One attachment to a database on a server of the family. Every failure
// raises ESQLError with the server's code and text (or the family's network
// codes when the server cannot be reached).
class SqlConnection {
public:
    struct Response {
        uint32_t handle = 0;
        uint64_t objectId = 0;
        std::string data;
    };

    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Connects, logs in and attaches; a connection already open is closed
    // first.
    void open(const SqlConnectionSettings& settings);
    // Detaches and disconnects. Never throws: a server that went away leaves
    // nothing to close.
    void close();

    bool connected() const { return channel_ != nullptr; }
    const SqlConnectionSettings& settings() const { return settings_; }
    uint32_t protocolVersion() const { return protocol_; }
    bool wireEncrypted() const { return channel_ && channel_->encrypted(); }

    // For the transaction and statement classes: one request and its
    // op_response. A server error raises ESQLError; a broken stream also
    // closes the connection.
    Response call(const XdrWriter& request);
    WireChannel& channel();
    // Reads one op_response (after any op_dummy).
    Response readResponse();
    // The rest of an op_response whose operation word has been read.
    Response readResponseBody();
    uint32_t databaseHandle() const { return database_; }

private:
    struct Login;
    Login connectAndLogin(SqlLogin offer);
    Login loginOnce(bool legacyOnly);
    void startEncryption(const std::string& sessionKey);
    void attach(const Login& login);

    SqlConnectionSettings settings_;
    std::unique_ptr<WireChannel> channel_;
    uint32_t protocol_ = 0;
    uint32_t database_ = 0;
};

}  // namespace sqlclient
