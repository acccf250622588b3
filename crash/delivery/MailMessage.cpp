/*
 * Builds the MIME text of a report mail for the SMTP DATA command. Headers are flattened to single
 * lines, the plain-text body is dot-stuffed, and each readable attachment becomes one Base64 part,
 * with one fixed boundary separating them. MailDate gives the Date header's text from the local
 * clock and its offset to UTC. The result ends with the closing boundary and a lone ".", the
 * end-of-data mark.
 */
#include "crash/delivery/MailMessage.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/AsciiCase.h"
#include "base/Base64.h"

namespace faultra {
namespace {

const char kBoundary[] = "=_xcjvnxkbhvfkxzhfdbvzldjhfv";
constexpr size_t kBase64Line = 80;

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields false, and its attachment is left out of the message.
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

std::string ContentType(const std::string& name) {
    const size_t dot = name.rfind('.');
    // Only the text after the last dot counts, in any case. "shot.PnG" is image/png, while
    // "a.png.bin" and names without a dot are octet streams.
    return dot != std::string::npos && base::UpperAscii(name.substr(dot)) == ".PNG" ? "image/png"
                                                                                    : "application/octet-stream";
}

std::string AttachmentPart(const TReportAttachment& attachment, const std::string& bytes) {
    const std::string base64 = base::EncodeBase64(bytes);
    std::string part = std::string("\r\n--") + kBoundary + "\r\n";
    part += "Content-Type: " + ContentType(attachment.name) + ";\r\n";
    part += "        name=\"" + attachment.name + "\"\r\n";
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment;\r\n";
    part += "        filename=\"" + attachment.name + "\"\r\n\r\n";
    // Full 80-character lines end in CR LF, and the last, shorter line gets its CR LF from the
    // return. For example, 200 Base64 characters give lines of 80, 80 and 40.
    for (size_t at = 0; at < base64.size(); at += kBase64Line) {
        part.append(base64, at, kBase64Line);
        if (at + kBase64Line <= base64.size()) part += "\r\n";
    }
    return part + "\r\n";
}

// A body line of "." alone would end the message early, and the server
// drops the first of a line's leading dots: each such line gets one more.
std::string DotStuffed(const std::string& body) {
    std::string stuffed;
    stuffed.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        // Only a dot at the body's start or right after LF is doubled, so ".\nx" becomes "..\nx".
        if (body[i] == '.' && (i == 0 || body[i - 1] == '\n')) stuffed += '.';
        stuffed += body[i];
    }
    return stuffed;
}

}  // namespace

std::string SingleLine(const std::string& value) {
    std::string line;
    bool inControl = false;
    for (const char c : value) {
        // Bytes below 32 and DEL count as control, while bytes from 128 up stay. "a\r\nb" gives "a
        // b", and a leading run gives a leading space.
        const bool control = static_cast<unsigned char>(c) < 32 || c == 127;
        if (control && !inControl) line += ' ';
        if (!control) line += c;
        inControl = control;
    }
    return line;
}

std::string MailDate() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    FILETIME localFile, utcFile;
    SystemTimeToFileTime(&local, &localFile);
    SystemTimeToFileTime(&utc, &utcFile);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<long long>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
    };
    // FILETIME counts 100 ns ticks, so 36e9 of them make an hour. Local minus UTC gives the zone's
    // offset.
    const double hours = static_cast<double>(ticks(localFile) - ticks(utcFile)) / 36e9;
    // Rounded to whole hours: 5.5 hours becomes 6 and is written "+0600", and -5 gives "-0500".
    // The two clock reads a moment apart differ by far less than the half hour that rounding
    // absorbs.
    const long zone = std::lround(hours);
    char zoneText[16];
    std::snprintf(zoneText, sizeof zoneText, "%c%02ld00", zone < 0 ? '-' : '+', std::labs(zone));
    char text[64];
    // wDayOfWeek counts from Sunday as 0, and wMonth counts from 1, hence the shift for the month
    // index.
    std::snprintf(text, sizeof text, "%s, %d %s %d %.2d:%.2d:%.2d %s", kDays[local.wDayOfWeek], local.wDay,
                  kMonths[local.wMonth - 1], local.wYear, local.wHour, local.wMinute, local.wSecond, zoneText);
    return text;
}

std::string ComposeMailMessage(const TMailMessage& message) {
    std::string text;
    text += "Date: " + SingleLine(message.date) + "\r\n";
    text += "From: " + SingleLine(message.from) + "\r\n";
    text += "Subject: " + SingleLine(message.subject) + "\r\n";
    text += "To: <" + SingleLine(message.recipient) + ">\r\n";
    text += std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\";\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Message-ID: <" + SingleLine(message.messageId) + ">\r\n";
    text += "\r\n";
    text += "This is a multi-part message in MIME format\r\n\r\n";
    text += std::string("--") + kBoundary + "\r\n";
    text += "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
    // The CR LF after the body puts the next boundary on its own line.
    text += DotStuffed(message.body) + "\r\n";
    for (const TReportAttachment& attachment : message.attachments) {
        std::string bytes;
        // Attachments with no path, or whose file cannot be read, are skipped with no warning.
        if (!attachment.path.empty() && ReadFileBytes(attachment.path, bytes))
            text += AttachmentPart(attachment, bytes);
    }
    text += std::string("--") + kBoundary + "--\r\n";
    // No CR LF follows the closing dot.
    text += ".";
    return text;
}

}  // namespace faultra
