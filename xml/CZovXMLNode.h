#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of the install framework's XML tree: an element (or the document root), or a text or
// CDATA node. A node owns its subtree and the chain of its later siblings; destruction walks both
// without recursion, so a document of any depth or width frees in constant stack.
//
// Children are kept in an unusual order that the package lookups rely on: the first child added
// stays first and every later child is inserted right behind it, so children a, b, c read a, c, b.
class CZovXMLNode {
public:
    enum Kind { Unset = -1, Element = 0, CharacterData = 1 };

    // attributes: alternating names and values, ended by a null; may be null.
    CZovXMLNode(const char16_t *name, const char16_t *const *attributes, int kind);
    virtual ~CZovXMLNode();
    CZovXMLNode(const CZovXMLNode &) = delete;
    CZovXMLNode &operator=(const CZovXMLNode &) = delete;

    // Replaces the attributes with a copy of the array; an empty or null array leaves none.
    void SetAttributes(const char16_t *const *attributes);

    int GetKind() const { return kind_; }
    const char16_t *GetName() const { return name_.c_str(); }
    // Null when the node has no text.
    const char16_t *GetText() const { return text_ ? text_->c_str() : nullptr; }
    CZovXMLNode *GetFirstChild() const { return firstChild_.get(); }
    CZovXMLNode *GetNextSibling() const { return nextSibling_.get(); }
    CZovXMLNode *GetParent() const { return parent_; }

    void SetText(const char16_t *text, std::size_t length);
    // The old text, if any, followed by the run.
    void AppendText(const char16_t *run, std::size_t length);

    // Both take the node only when they link it; on false the caller still owns it.
    bool SetFirstChild(std::unique_ptr<CZovXMLNode> &node);
    bool AddSibling(std::unique_ptr<CZovXMLNode> &node, bool insert);

    // Exact, case-sensitive name matches along the sibling chain.
    CZovXMLNode *FindChild(const char16_t *name) const;
    CZovXMLNode *FindNextSibling(const char16_t *name) const;

    // The value of the first attribute of that exact name; null when there is none.
    const char16_t *GetAttribute(const char16_t *name) const;
    int GetAttributeCount() const { return static_cast<int>(attributes_.size() / 2); }
    // Null when index is not below the count.
    const char16_t *GetAttributeValue(int index) const;

private:
    int kind_;
    std::u16string name_;
    std::vector<std::u16string> attributes_;
    std::optional<std::u16string> text_;
    std::unique_ptr<CZovXMLNode> nextSibling_;
    std::unique_ptr<CZovXMLNode> firstChild_;
    CZovXMLNode *parent_ = nullptr;
};
