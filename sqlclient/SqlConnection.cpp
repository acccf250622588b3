/*
 * Opens and closes a session with a remote SQL server over a WireChannel. open connects and logs
 * in, then attaches to the database; connectAndLogin first offers SRP on all protocols and, if the
 * server answers with a login error, reconnects offering only the older protocols that carry the
 * password. loginOnce sends op_connect with identity data and protocol offers, then decides from
 * the answer whether the proof goes in op_cont_auth or in the attach block, or whether the
 * password goes there instead. call, readResponse and readResponseBody form the request-and-answer
 * path used afterwards, and call drops the channel on stream-level failures.
 */
#include "sqlclient/SqlConnection.h"

#include <cctype>
#include <stdexcept>

#include "base/AsciiCase.h"
#include "sqlclient/ParameterBlock.h"
#include "sqlclient/ServerMessages.h"
#include "sqlclient/SqlError.h"
#include "sqlclient/SrpClient.h"
#include "sqlclient/StatusVector.h"
#include "sqlclient/WireProtocol.h"

namespace sqlclient {

using namespace wire;

namespace {

constexpr const char* kSrpPlugin = "Srp";

struct OfferedProtocol {
    uint32_t version;
    uint32_t weight;
};

// The weights rise from 1 to 6 across both lists, so each later version gets a higher weight than
// the one before.
constexpr OfferedProtocol kLegacyProtocols[] = {
    {10, 1}, {kProtocolFlag | 11, 2}, {kProtocolFlag | 12, 3}};
constexpr OfferedProtocol kPluginProtocols[] = {
    {kProtocolFlag | 13, 4}, {kProtocolFlag | 14, 5}, {kProtocolFlag | 15, 6}};

[[noreturn]] void LoginFailed() {
    throw ESQLError(codes::kLoginFailed, ServerMessageText({{codes::kLoginFailed, {}}}));
}

// The server's SRP data: a 16-bit little-endian length and the salt text,
// then the same for its public key in hexadecimal.
struct ServerSrpData {
    std::string salt;
    std::string keyHex;
};

// Each piece is checked against the end of the data before it is read: 01 00 then "a" gives a
// one-byte salt. A missing or truncated piece, or an empty key, throws kProtocolError; an empty
// salt is accepted.
ServerSrpData ParseServerSrpData(const std::string& data) {
    ServerSrpData parsed;
    size_t at = 0;
    auto piece = [&](std::string& target) {
        if (at + 2 > data.size()) return false;
        // Little-endian: the bytes 20 00 give a length of 32.
        size_t length = static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
        at += 2;
        if (at + length > data.size()) return false;
        target = data.substr(at, length);
        at += length;
        return true;
    };
    if (!piece(parsed.salt) || !piece(parsed.keyHex) || parsed.keyHex.empty())
        throw ESQLError(codes::kProtocolError, "The server sent incomplete SRP login data.");
    return parsed;
}

}  // namespace

struct SqlConnection::Login {
    // legacy means the attach block must carry the password itself.
    bool legacy = false;
    std::string proofForAttach;  // set when the server leaves the proof to op_attach
};

SqlConnection::~SqlConnection() { close(); }

void SqlConnection::open(const SqlConnectionSettings& settings) {
    // Closing first detaches any earlier session, so one object holds at most one channel.
    close();
    settings_ = settings;
    try {
        attach(connectAndLogin(settings_.login));
    } catch (...) {
        // Any failure, attach included, drops the half-open channel, so channel() later reports
        // the connection as not open.
        channel_.reset();
        throw;
    }
}

SqlConnection::Login SqlConnection::connectAndLogin(SqlLogin offer) {
    channel_ = std::make_unique<WireChannel>(settings_.host, settings_.port);
    // A Legacy setting skips SRP entirely and never retries.
    if (offer == SqlLogin::Legacy) return loginOnce(true);
    try {
        return loginOnce(false);
    } catch (const ESQLError& refusal) {
        // A server without SRP refuses the offer outright, yet may take the
        // password on the older protocols. When it refuses those too, its
        // first answer is the one that explains.
        if (!refusal.has(codes::kLoginError)) throw;
        // Reassigning channel_ destroys the refused channel before the legacy attempt runs on a
        // new one.
        channel_ = std::make_unique<WireChannel>(settings_.host, settings_.port);
        try {
            return loginOnce(true);
        } catch (const ESQLError& retry) {
            // A rejection on the retry is reported as the first SRP refusal; any other retry error
            // is reported as itself.
            if (retry.has(codes::kConnectionRejected)) throw refusal;
            throw;
        }
    }
}

SqlConnection::Login SqlConnection::loginOnce(bool legacyOnly) {
    // The login name goes upper-cased both here and in the attach block.
    const std::string user = base::UpperAscii(settings_.user);
    SrpClient srp;

    ParameterBlock identity;
    if (!legacyOnly) {
        // Disabled sends 0, Enabled 1 and Required 2 as the client's crypt level.
        int32_t crypt = settings_.wireCrypt == WireCrypt::Disabled ? 0
                        : settings_.wireCrypt == WireCrypt::Enabled ? 1 : 2;
        // The public key goes in chunked items, so a key longer than 254 bytes still fits.
        identity.text(CNCT_login, user)
            .text(CNCT_plugin_name, kSrpPlugin)
            .text(CNCT_plugin_list, kSrpPlugin)
            .chunked(CNCT_specific_data, srp.publicKeyHex())
            .integer(CNCT_client_crypt, crypt);
    }
    // These items go in both kinds of attempt, after the SRP items when those are present.
    identity.text(CNCT_user, "mendora").text(CNCT_host, "mendora").text(CNCT_user_verification, "");

    XdrWriter request;
    request.word(op_connect).word(op_attach).word(legacyOnly ? 2 : kConnectVersion3).word(kArchGeneric);
    request.buffer(settings_.database);
    // The count must equal the offers appended below: three legacy protocols, plus three plug-in
    // protocols when SRP is offered.
    request.word(legacyOnly ? 3 : 6).buffer(identity.bytes());
    auto offerProtocol = [&](const OfferedProtocol& protocol) {
        request.word(protocol.version).word(kArchGeneric).word(0).word(kPtypeBatchSend).word(protocol.weight);
    };
    for (const OfferedProtocol& protocol : kLegacyProtocols) offerProtocol(protocol);
    if (!legacyOnly)
        for (const OfferedProtocol& protocol : kPluginProtocols) offerProtocol(protocol);
    channel_->send(request);

    // op_dummy packets carry nothing and are skipped until a real answer arrives.
    uint32_t operation = channel_->word();
    while (operation == op_dummy) operation = channel_->word();
    if (operation == op_reject)
        throw ESQLError(codes::kConnectionRejected, ServerMessageText({{codes::kConnectionRejected, {}}}));
    if (operation == op_response) {
        // An op_response here still counts as a rejection; its body is read off the wire first.
        readResponseBody();
        throw ESQLError(codes::kConnectionRejected, ServerMessageText({{codes::kConnectionRejected, {}}}));
    }
    if (operation != op_accept && operation != op_cond_accept && operation != op_accept_data)
        throw ESQLError(codes::kProtocolError,
                        "The server answered the connection with operation " + std::to_string(operation) + ".");
    // Masking keeps the low 15 bits: a word of FFFF800D becomes 13.
    protocol_ = channel_->word() & 0x7FFF;  // the flag arrives sign-extended
    channel_->word();  // architecture
    channel_->word();  // packet type

    Login login;
    // A plain accept means no plug-in ran, which is only usable on the older protocols, where the
    // password goes in op_attach.
    if (operation == op_accept) {
        login.legacy = protocol_ < kFirstPluginProtocol;
        if (!login.legacy)
            throw ESQLError(codes::kLoginFailed, "The server accepted protocol " + std::to_string(protocol_) +
                                                     " without a login plug-in.");
        // The older protocols carry everything in clear: a connection that
        // must be encrypted is refused instead.
        if (settings_.wireCrypt == WireCrypt::Required)
            throw ESQLError(codes::kEncryptionRequired,
                            "The server's login on protocol " + std::to_string(protocol_) + " has no wire encryption.");
        return login;
    }

    // op_cond_accept and op_accept_data both carry the plug-in data, the plug-in name, an
    // authenticated word and the key list, read in this order.
    std::string data = channel_->buffer();
    std::string plugin = channel_->buffer();
    channel_->word();  // authenticated
    std::string keys = channel_->buffer();
    if (plugin != kSrpPlugin)
        throw ESQLError(codes::kLoginFailed, "The server asks for the login plug-in \"" + plugin +
                                                 "\", which this client does not have.");
    ServerSrpData server = ParseServerSrpData(data);
    SrpClient::Proof proof;
    try {
        proof = srp.prove(user, settings_.password, server.salt, server.keyHex);
    } catch (const std::invalid_argument& e) {
        throw ESQLError(codes::kProtocolError, std::string("The server sent unusable SRP data: ") + e.what() + ".");
    }

    // With op_accept_data the proof is not sent now but goes in op_attach's parameter block, and
    // this path never starts wire encryption.
    if (operation == op_accept_data) {
        if (settings_.wireCrypt == WireCrypt::Required)
            throw ESQLError(codes::kEncryptionRequired, "The server offers no wire encryption for this login.");
        login.proofForAttach = proof.proofHex;
        return login;
    }

    XdrWriter proofMessage;
    // The proof is followed by the plug-in name, the plug-in list and an empty final buffer.
    proofMessage.word(op_cont_auth).buffer(proof.proofHex).buffer(kSrpPlugin).buffer(kSrpPlugin).buffer("");
    channel_->send(proofMessage);
    operation = channel_->word();
    while (operation == op_dummy) operation = channel_->word();
    // A rejected proof comes back as an offer of the next plug-in.
    if (operation == op_cont_auth) LoginFailed();
    if (operation != op_response)
        throw ESQLError(codes::kProtocolError,
                        "The server answered the login with operation " + std::to_string(operation) + ".");
    Response accepted = readResponseBody();
    // Keys may be announced in the accept or in this response's data; either one starts encryption
    // unless encryption is disabled.
    const bool serverHasKeys = !accepted.data.empty() || !keys.empty();
    if (settings_.wireCrypt != WireCrypt::Disabled && serverHasKeys) {
        // Encryption starts before attach, so the attach block and everything after it travel
        // enciphered.
        startEncryption(proof.sessionKey);
    } else if (settings_.wireCrypt == WireCrypt::Required) {
        throw ESQLError(codes::kEncryptionRequired, "The server offers no wire encryption.");
    }
    return login;
}

void SqlConnection::startEncryption(const std::string& sessionKey) {
    XdrWriter request;
    request.word(op_crypt).buffer("Arc4").buffer("Symmetric");
    channel_->send(request);
    // The server switches on reading op_crypt: its answer is already enciphered.
    channel_->startArc4(sessionKey);
    readResponse();
}

void SqlConnection::attach(const Login& login) {
    ParameterBlock dpb(isc_dpb_version1);
    dpb.text(isc_dpb_user_name, base::UpperAscii(settings_.user));
    // Only the legacy login sends the password; SRP logins prove it instead.
    if (login.legacy) dpb.text(isc_dpb_password, settings_.password);
    if (!login.proofForAttach.empty()) {
        dpb.text(isc_dpb_auth_plugin_name, kSrpPlugin)
            .text(isc_dpb_auth_plugin_list, kSrpPlugin)
            .text(isc_dpb_specific_auth_data, login.proofForAttach);
    }
    dpb.integer(isc_dpb_sql_dialect, settings_.dialect);
    if (!settings_.characterSet.empty()) dpb.text(isc_dpb_lc_ctype, settings_.characterSet);
    XdrWriter request;
    request.word(op_attach).word(0).buffer(settings_.database).buffer(dpb.bytes());
    // The server's handle for the database is kept for op_detach in close.
    database_ = call(request).handle;
}

void SqlConnection::close() {
    // Without a channel there is nothing to detach, so a second close, or the destructor after a
    // failed open, returns at once.
    if (!channel_) return;
    try {
        XdrWriter detach;
        detach.word(op_detach).word(database_);
        call(detach);
        XdrWriter disconnect;
        disconnect.word(op_disconnect);
        channel().send(disconnect);
    } catch (const ESQLError&) {
    }
    // Any ESQLError from detach or disconnect was swallowed above; the channel is dropped in every
    // case.
    channel_.reset();
}

WireChannel& SqlConnection::channel() {
    if (!channel_) throw ESQLError(codes::kNetworkError, "The connection to the SQL server is not open.");
    return *channel_;
}

SqlConnection::Response SqlConnection::call(const XdrWriter& request) {
    try {
        channel().send(request);
        return readResponse();
    } catch (const ESQLError& e) {
        // After a broken or garbled stream nothing more can be said to the
        // server; a server error leaves the connection usable.
        if (e.has(codes::kNetworkReadError) || e.has(codes::kNetworkWriteError) || e.has(codes::kProtocolError))
            channel_.reset();
        throw;
    }
}

SqlConnection::Response SqlConnection::readResponse() {
    uint32_t operation = channel().word();
    while (operation == op_dummy) operation = channel_->word();
    if (operation != op_response)
        throw ESQLError(codes::kProtocolError,
                        "The server answered with operation " + std::to_string(operation) + ".");
    return readResponseBody();
}

SqlConnection::Response SqlConnection::readResponseBody() {
    Response response;
    // The fields come in a fixed order: handle, object id, data buffer, then the status vector,
    // which ReadStatusVector consumes.
    response.handle = channel_->word();
    response.objectId = channel_->quad();
    response.data = channel_->buffer();
    ReadStatusVector(*channel_);
    return response;
}

}  // namespace sqlclient
