/*
 * Builds small XML element trees and renders them as text. Each element owns its children through
 * a TXMLItems list that holds the element as its owner, so every child added through that list
 * records it as parent. Attributes are escaped and appended to one ready-made string when they are
 * added, while text is kept as given. Rendering walks the tree depth first and passes down a
 * growing indent.
 */
#include "crash/config/XmlItems.h"

namespace faultra {
namespace {

bool NeedsCharacterReference(unsigned char byte) {
    switch (byte) {
        case '"': case '&': case '\'': case '<': case '>': return true;
        default: return byte < 0x20 || byte >= 0x7F;
    }
}

const char* const kLineEnd = "\r\n";
const char* const kIndentStep = "  ";

}  // namespace

std::string EscapeXmlAttribute(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (!NeedsCharacterReference(byte)) {
            escaped += c;
            continue;
        }
        escaped += "&#";
        // The reference always has three digits, so byte 0xE9 becomes "&#233;" and a tab becomes
        // "&#009;".
        escaped += static_cast<char>('0' + byte / 100);
        escaped += static_cast<char>('0' + byte / 10 % 10);
        escaped += static_cast<char>('0' + byte % 10);
        escaped += ';';
    }
    return escaped;
}

TXMLItems::TXMLItems(TXMLItem* owner) : owner_(owner) {}

TXMLItems::~TXMLItems() = default;

TXMLItem& TXMLItems::Add(std::string name) {
    items_.push_back(std::make_unique<TXMLItem>(std::move(name), owner_));
    return *items_.back();
}

TXMLItem::TXMLItem(std::string name, TXMLItem* parent)
    : name_(std::move(name)), children_(this), parent_(parent) {}

void TXMLItem::AddAttribute(std::string_view name, std::string_view value) {
    attributes_ += ' ';
    attributes_ += name;
    attributes_ += "=\"";
    attributes_ += EscapeXmlAttribute(value);
    attributes_ += '"';
}

std::string TXMLItem::AsText() const {
    std::string out;
    Render(out, "");
    return out;
}

void TXMLItem::Render(std::string& out, const std::string& indent) const {
    out += indent + "<" + name_ + attributes_;
    // An element with neither text nor children closes itself; one with text only keeps the
    // closing tag on the same line.
    if (text_.empty() && children_.Count() == 0) {
        out += "/>";
        out += kLineEnd;
        return;
    }
    out += ">" + text_;
    if (children_.Count() > 0) {
        out += kLineEnd;
        const std::string childIndent = indent + kIndentStep;
        for (size_t i = 0; i < children_.Count(); ++i) children_[i].Render(out, childIndent);
        out += indent;
    }
    out += "</" + name_ + ">" + kLineEnd;
}

}  // namespace faultra
