/*
 * Serialises option values, exception filters and texts into a byte stream, and reads them back
 * from any earlier stored layout. Writing always uses the current layout: each option is written
 * in FAULTRA_OPTIONS order through the WriteValue overload matching its type, and filters and
 * texts go at the places the macro's extra arguments mark. Reading walks the fields by hand,
 * branching on the stored version to skip, convert or default what older layouts stored
 * differently. Strings are stored as a 32-bit length followed by bytes XOR-ed with
 * StringScrambleByte.
 */
#include "crash/config/OptionsStream.h"

#include <algorithm>
#include <set>
#include <utility>

namespace faultra {
namespace {

void WriteString(ByteWriter& stream, std::string text) {
    // A single trailing line break is an artefact of editing, not content.
    const size_t lineBreak = text.find("\r\n");
    // find returns the first CR LF, so the break is dropped only when it is the text's sole one
    // and stands at the end: "a\r\n" becomes "a", while "a\r\nb\r\n" is kept whole.
    if (lineBreak != std::string::npos && lineBreak + 2 == text.size()) text.resize(lineBreak);
    // The XOR leaves the length unchanged, and ReadString undoes it by XOR-ing the same byte
    // again.
    stream.U32(static_cast<uint32_t>(text.size()));
    for (char& c : text) c = static_cast<char>(c ^ StringScrambleByte);
    stream.Bytes(text);
}

void WriteValue(ByteWriter& stream, bool value) { stream.U8(value); }
void WriteValue(ByteWriter& stream, uint8_t value) { stream.U8(value); }
void WriteValue(ByteWriter& stream, uint16_t value) { stream.U16(value); }
void WriteValue(ByteWriter& stream, uint32_t value) { stream.U32(value); }
void WriteValue(ByteWriter& stream, const std::string& value) { WriteString(stream, value); }

// Every uint64_t option is written through this overload, lowest byte first, the order
// ReadOptionValues uses to rebuild report items.
void WriteValue(ByteWriter& stream, uint64_t reportItems) {
    for (int byte = 0; byte < ReportItemBits / 8; ++byte) stream.U8(static_cast<uint8_t>(reportItems >> (8 * byte)));
}

void WriteFilters(ByteWriter& stream, const std::vector<TFaultraExceptionFilter>& filters) {
    stream.U32(static_cast<uint32_t>(filters.size()));
    for (const TFaultraExceptionFilter& filter : filters) {
        stream.U8(filter.Enabled);
        WriteString(stream, filter.ClassName);
        WriteString(stream, filter.Message);
        stream.U8(filter.ErrorKind);
        stream.U8(filter.DialogChoice);
        stream.U8(filter.HandlerKind);
        stream.U8(filter.Action);
    }
}

void WriteTexts(ByteWriter& stream, const TextSet& texts) {
    for (const std::string& text : texts) WriteString(stream, text);
}

std::string ReadString(ByteReader& stream) {
    const uint32_t length = stream.U32();
    // A damaged length is rejected before it can request more bytes than the stream holds.
    if (length > stream.Remaining()) throw EReadError("Stored string is longer than its data.");
    std::string text = stream.Bytes(length);
    for (char& c : text) c = static_cast<char>(c ^ StringScrambleByte);
    return text;
}

bool ReadBool(ByteReader& stream) { return stream.U8() != 0; }

template <typename Set>
void SetBit(Set& set, int bit, bool on) {
    if (on)
        set = static_cast<Set>(set | (1u << bit));
    else
        set = static_cast<Set>(set & ~(1u << bit));
}

// Older layouts stored fewer report items; the items added since are
// switched on at the places where they joined the list.
uint64_t WidenReportItems(uint64_t stored, int version) {
    // The bits become a string of '0' and '1' characters, bit 0 first, so new items can be spliced
    // in by string insertion.
    std::string bits;
    for (int bit = 0; bit < ReportItemBits; ++bit) bits += HasBit(stored, bit) ? '1' : '0';
    static const std::pair<int, const char*> before500[] = {
        {5, "11"}, {10, "1"}, {13, "1111"}, {23, "1111"}, {31, "111111"}, {42, "1111111"}};
    static const std::pair<int, const char*> from500[] = {
        {6, "1"}, {10, "1"}, {13, "1111"}, {23, "1111"}, {34, "111"}, {41, "1"}, {48, "1"}};
    const auto insert = [&bits](const auto& runs) {
        // Positions are 1-based and apply to the string as earlier runs have already changed it.
        // In before500, {5, "11"} puts two set bits at indexes 4 and 5, so stored bit 4 moves to
        // bit 6.
        for (const auto& [position, run] : runs) bits.insert(position - 1, run);
    };
    if (version < 500)
        insert(before500);
    else
        insert(from500);
    // The string is now longer than ReportItemBits; bits shifted beyond that length are dropped.
    uint64_t items = 0;
    for (int bit = 0; bit < ReportItemBits; ++bit)
        if (bits[bit] == '1') items |= uint64_t{1} << bit;
    return items;
}

bool InRange(int index, std::initializer_list<std::pair<int, int>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [index](auto range) { return index >= range.first && index <= range.second; });
}

// Whether text `index` exists in data of `version`; missing texts keep theirs.
bool TextStored(int index, int version) {
    // Each rule excludes texts that a range of layouts did not store. A text is read only when no
    // rule applies, and InRange bounds are inclusive.
    if (index == 20 && version < 420) return false;
    if (index == 19 && version < 421) return false;
    if (version < 450 && (index >= 110 || InRange(index, {{9, 10}, {15, 16}, {22, 24}, {41, 41},
                                                          {47, 48}, {68, 68}, {81, 81}})))
        return false;
    if (version < 500 && InRange(index, {{25, 25}, {42, 42}, {72, 77}, {84, 91}, {98, 104},
                                         {131, 131}, {144, 145}}))
        return false;
    if (version >= 500 && version < 6000 && InRange(index, {{17, 18}})) return false;
    if (version < 6000 && InRange(index, {{2, 2}, {11, 14}, {21, 21}, {26, 36}, {41, 41}, {43, 43},
                                          {51, 60}, {83, 83}, {105, 109}, {113, 113}, {117, 122},
                                          {133, 140}, {146, 157}}))
        return false;
    return true;
}

TFaultraExceptionFilter ReadFilter(ByteReader& stream, int version) {
    TFaultraExceptionFilter filter;
    // Layouts before 6000 stored only the class and message. The other fields get fixed values,
    // with DialogChoice depending on whether the message is empty.
    if (version < 6000) {
        filter.ClassName = ReadString(stream);
        filter.Message = ReadString(stream);
        filter.Enabled = true;
        filter.ErrorKind = 2;
        filter.DialogChoice = filter.Message.empty() ? 0 : 2;
        filter.HandlerKind = 0;
        filter.Action = 0;
        return filter;
    }
    filter.Enabled = ReadBool(stream);
    filter.ClassName = ReadString(stream);
    filter.Message = ReadString(stream);
    filter.ErrorKind = stream.U8();
    filter.DialogChoice = stream.U8();
    filter.HandlerKind = stream.U8();
    filter.Action = stream.U8();
    return filter;
}

}  // namespace

void WriteOptionValues(ByteWriter& s, const OptionValues& v,
                       const std::vector<TFaultraExceptionFilter>& filters) {
#define FAULTRA_WRITE_OPTION(Type, Name, ...) WriteValue(s, v.Name);
    FAULTRA_OPTIONS(FAULTRA_WRITE_OPTION, WriteFilters(s, filters);, WriteTexts(s, v.Texts);)
#undef FAULTRA_WRITE_OPTION
}

void ReadOptionValues(ByteReader& s, int version, OptionValues& v,
                      std::vector<TFaultraExceptionFilter>& filters) {
    // The reads follow the stored layout's field order exactly; any change to the order in
    // WriteOptionValues needs a matching branch here.
    const bool before6000 = version < 6000;
    v.SpareFlag = ReadBool(s);
    v.ApplyFilters = ReadBool(s);
    v.LogFlags = s.U8();
    if (version < 500) {
        bool dialogShown = ReadBool(s);
        // Before 450 the stored flag had the opposite sense, so it is inverted. A hidden dialog
        // then clears DialogKind, and a shown one keeps its current value.
        if (version < 450) dialogShown = !dialogShown;
        if (!dialogShown) v.DialogKind = 0;
    }
    v.ReportInMessageBody = ReadBool(s);
    if (version >= 450 && version < 500)
        for (int bit : {SendWholeLog, AttachScreenshot, ShowSendProgress}) SetBit(v.SendFlags, bit, ReadBool(s));
    if (version > 400) {
        v.SaveLog = ReadBool(s);
        v.FirstDialogTab = s.U8();
        // Before 6000 a stored first tab of 3 maps to 5; other values are kept.
        if (before6000 && v.FirstDialogTab == 3) v.FirstDialogTab = 5;
    }
    if (version >= 403 && version < 500) SetBit(v.DialogFlags, OwnLook, ReadBool(s));
    std::string frozenText;
    if (version >= 420) {
        v.FreezeDetection = ReadBool(s);
        v.FreezeTimeoutSecs = s.U32();
        // Layouts before 422 stored the timeout in milliseconds: 5000 becomes 5.
        if (version < 422) v.FreezeTimeoutSecs /= 1000;
        // This text is held back and put into text 156 after the texts are read, so the texts loop
        // cannot overwrite it.
        if (before6000) frozenText = ReadString(s);
        if (version >= 450) v.SenderAddress = ReadString(s);
        v.SmtpServer = ReadString(s);
        if (version >= 450) v.SmtpServerPort = s.U16();
        if (version > 420) {
            v.SmtpLogin = ReadString(s);
            v.SmtpLoginPassword = ReadString(s);
            v.TerminateButtonAction = s.U8();
        }
    }
    // Older layouts have one more byte here; a zero clears TerminateButtonAction, including a
    // value just read.
    if (before6000 && s.U8() == 0) v.TerminateButtonAction = 0;
    v.LogCapacity = s.U32();
    v.TerminateButtonAfter = s.U32();
    v.MailRecipients = ReadString(s);
    v.MailSubjectLine = ReadString(s);
    v.MailDelivery = s.U8();
    // Before 450 any non-zero delivery becomes 1 or 2, depending on whether an SMTP server was
    // stored.
    if (version < 450 && v.MailDelivery != 0) v.MailDelivery = v.SmtpServer.empty() ? 1 : 2;
    // Report items are stored little-endian in 4, 5 or 6 bytes; older values are widened to the
    // current bit positions.
    const int itemBytes = version < 500 ? 4 : before6000 ? 5 : 6;
    uint64_t items = 0;
    for (int byte = 0; byte < itemBytes; ++byte) items |= uint64_t{s.U8()} << (8 * byte);
    v.ReportItems = before6000 ? WidenReportItems(items, version) : items;
    // Layouts before 450 have one byte here that is skipped.
    if (version < 450) s.Skip(1);
    v.LogLocation = ReadString(s);
    if (version >= 500) {
        v.WebDelivery = s.U8();
        v.WebAddress = ReadString(s);
        v.WebLogin = ReadString(s);
        v.WebLoginPassword = ReadString(s);
        v.WebServerPort = s.U32();
        v.ExtraAttachments = ReadString(s);
        v.SendFlags = s.U16();
        v.DialogFlags = before6000 ? s.U8() : s.U16();
        v.DialogAutoCloseSecs = s.U32();
        v.SupportPage = ReadString(s);
        v.HtmlTemplate = ReadString(s);
        v.CallStackFlags = s.U8();
        v.BehaviourFlags = before6000 ? s.U8() : s.U16();
        if (!before6000) v.LeakFlags = s.U8();
        v.RepeatAction = s.U8();
        v.RepeatCount = s.U32();
        v.RepeatMinutes = s.U32();
    }
    if (before6000) {
        // Older layouts lacked these flags: the attachment stamp is switched off and compact stack
        // names are switched on.
        SetBit(v.SendFlags, StampAttachmentComputer, false);
        SetBit(v.CallStackFlags, CompactStackNames, true);
    } else {
        v.BuildSettings = s.U8();
        v.DialogKind = s.U8();
        v.ProxyServer = ReadString(s);
        v.ProxyLogin = ReadString(s);
        v.ProxyLoginPassword = ReadString(s);
        v.ProxyServerPort = s.U16();
        v.TrackerLogin = ReadString(s);
        v.TrackerLoginPassword = ReadString(s);
        v.TrackerAssignee = ReadString(s);
        v.TrackerProjectName = ReadString(s);
        v.TrackerCategoryName = ReadString(s);
        v.TrackerTrialKey = ReadString(s);
        v.ZipArchivePassword = ReadString(s);
    }
    const uint32_t filterCount = s.U32();
    // Each stored filter takes at least 8 bytes: a count beyond that is damage.
    if (filterCount > s.Remaining() / 8) throw EReadError("Stored filter count is impossible.");
    // The previous filters are cleared only after the count passes the check.
    filters.clear();
    for (uint32_t i = 0; i < filterCount; ++i) filters.push_back(ReadFilter(s, version));
    v.MailBody = ReadString(s);
    for (int index = 0; index < TextCount; ++index) {
        // Layouts before 6000 hold an extra string before text 68; it is read and discarded to
        // keep the stream aligned.
        if (index == 68 && before6000) ReadString(s);
        // Texts not stored in this version keep the value they already had.
        if (TextStored(index, version)) v.Texts[index] = ReadString(s);
    }
    // An empty text leaves text 156 as the loop or the caller left it.
    if (!frozenText.empty()) v.Texts[156] = frozenText;
    if (!before6000) v.TextsLanguage = ReadString(s);
}

}  // namespace faultra
