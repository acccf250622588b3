#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "rtl/Exceptions.h"

namespace faultra {

// Every socket, SMTP and mail-exchanger failure; the message carries the
// conversation so far.
RTL_EXCEPTION_CLASS(EFaultraSocketError, rtl::Exception);

// One blocking TCP or UDP connection with a timeout for replies, keeping a log
// of the whole conversation.
class TFaultraClientSocket {
public:
    // Reports, after each chunk sent, the 1-based position of the next byte and the total.
    using SentEvent = std::function<void(size_t position, size_t total)>;
    // Tells whether the bytes read so far make a whole reply, so that reading
    // need not wait for more.
    using ReplyComplete = std::function<bool(const std::string& reply)>;

    TFaultraClientSocket(std::string host, int timeoutMs, bool stream, int port);
    virtual ~TFaultraClientSocket();
    TFaultraClientSocket(const TFaultraClientSocket&) = delete;
    TFaultraClientSocket& operator=(const TFaultraClientSocket&) = delete;

    virtual void Connect();
    void Close();
    bool Connected() const { return connected_; }
    const std::string& Log() const { return log_; }
    void AppendToLog(const std::string& text) { log_ += text; }
    void SetSentEvent(SentEvent event) { sent_ = std::move(event); }
    void SetReplyComplete(ReplyComplete complete) { complete_ = std::move(complete); }

    int SendBytes(const char* bytes, int length);
    size_t SendText(const std::string& text);
    int Available();
    // What arrives now and within a second of each piece.
    std::string ReadAvailable();
    // Empty when nothing arrived within the timeout.
    std::string ReadWithTimeout();
    std::string ReadOrFail();

    // Raises the error with this conversation's log.
    [[noreturn]] void Fail(const std::string& text) const;

private:
    [[noreturn]] void FailWithCode(const char* format, int code);

    std::string host_;
    int port_;
    bool stream_;
    int timeoutMs_;
    bool connected_ = false;
    uintptr_t socket_;
    std::string log_;
    SentEvent sent_;
    ReplyComplete complete_;
};

// Starts Windows Sockets 1.1 once for the process.
void StartSockets();

}  // namespace faultra
