#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace faultra {

// An attribute value with control bytes, markup characters and bytes from
// 0x7F up written as "&#" + three decimal digits + ";".
std::string EscapeXmlAttribute(std::string_view value);

class TXMLItem;

// An ordered list of elements, which it owns.
class TXMLItems {
public:
    explicit TXMLItems(TXMLItem* owner = nullptr);
    ~TXMLItems();
    TXMLItems(const TXMLItems&) = delete;
    TXMLItems& operator=(const TXMLItems&) = delete;

    // Appends a new element; elements added to an element's list are its children.
    TXMLItem& Add(std::string name);
    size_t Count() const { return items_.size(); }
    TXMLItem& operator[](size_t index) const { return *items_.at(index); }

private:
    TXMLItem* owner_;
    std::vector<std::unique_ptr<TXMLItem>> items_;
};

// One element. Rendered with CR LF line ends, each level indented by two
// blanks more than its parent, "/>" closing an element without content.
class TXMLItem {
public:
    TXMLItem(std::string name, TXMLItem* parent);

    const std::string& Name() const { return name_; }
    TXMLItem* Parent() const { return parent_; }
    TXMLItems& Children() { return children_; }
    const TXMLItems& Children() const { return children_; }

    // Content between the tags, written as it stands (not escaped).
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    void AddAttribute(std::string_view name, std::string_view value);
    TXMLItem& AddChild(std::string name) { return children_.Add(std::move(name)); }

    // The element and everything under it, this element unindented.
    std::string AsText() const;

private:
    void Render(std::string& out, const std::string& indent) const;

    std::string name_;
    std::string attributes_;
    std::string text_;
    TXMLItems children_;
    TXMLItem* parent_;
};

}  // namespace faultra
