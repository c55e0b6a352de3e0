/*
 * Links nodes into a tree through two owning pointers, first child and next sibling, plus a plain
 * pointer back to the parent. Lookups walk one sibling chain and do not descend. Attributes lie in
 * one flat list, names at even positions and values at odd ones, and the attribute getters depend
 * on that layout.
 */
#include "xml/CZovXMLNode.h"

namespace {

bool sameName(const char16_t *a, const char16_t *b)
{
    // A null b matches nothing, so a lookup by a null name gives null.
    return b != nullptr && std::u16string_view(a) == std::u16string_view(b);
}

} // namespace

CZovXMLNode::CZovXMLNode(const char16_t *name, const char16_t *const *attributes, int kind)
    : kind_(kind), name_(name != nullptr ? name : u"")
{
    SetAttributes(attributes);
}

CZovXMLNode::~CZovXMLNode()
{
    // Unlinks the subtree and sibling chain into a work list, so that no destructor below this one
    // recurses.
    std::vector<std::unique_ptr<CZovXMLNode>> pending;
    if (firstChild_)
        pending.push_back(std::move(firstChild_));
    if (nextSibling_)
        pending.push_back(std::move(nextSibling_));
    while (!pending.empty()) {
        // Both links are moved out before node dies at the end of the pass, so its own destructor
        // finds nothing left to unlink.
        std::unique_ptr<CZovXMLNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->firstChild_)
            pending.push_back(std::move(node->firstChild_));
        if (node->nextSibling_)
            pending.push_back(std::move(node->nextSibling_));
    }
}

void CZovXMLNode::SetAttributes(const char16_t *const *attributes)
{
    attributes_.clear();
    for (std::size_t i = 0; attributes != nullptr && attributes[i] != nullptr; ++i)
        attributes_.emplace_back(attributes[i]);
}

void CZovXMLNode::SetText(const char16_t *text, std::size_t length)
{
    text_.emplace(text, length);
}

void CZovXMLNode::AppendText(const char16_t *run, std::size_t length)
{
    // Even an empty run leaves the text set, so GetText then gives an empty string instead of
    // null.
    if (!text_)
        text_.emplace();
    text_->append(run, length);
}

bool CZovXMLNode::SetFirstChild(std::unique_ptr<CZovXMLNode> &node)
{
    if (firstChild_)
        return false;
    node->parent_ = this;
    firstChild_ = std::move(node);
    return true;
}

bool CZovXMLNode::AddSibling(std::unique_ptr<CZovXMLNode> &node, bool insert)
{
    if (nextSibling_ && !insert)
        return false;
    node->parent_ = parent_;
    // The old successor has to move behind node before nextSibling_ is overwritten, or the rest of
    // the chain would be freed.
    node->nextSibling_ = std::move(nextSibling_);
    nextSibling_ = std::move(node);
    return true;
}

CZovXMLNode *CZovXMLNode::FindChild(const char16_t *name) const
{
    for (CZovXMLNode *node = firstChild_.get(); node != nullptr; node = node->nextSibling_.get())
        if (sameName(node->GetName(), name))
            return node;
    return nullptr;
}

CZovXMLNode *CZovXMLNode::FindNextSibling(const char16_t *name) const
{
    for (CZovXMLNode *node = nextSibling_.get(); node != nullptr; node = node->nextSibling_.get())
        if (sameName(node->GetName(), name))
            return node;
    return nullptr;
}

const char16_t *CZovXMLNode::GetAttribute(const char16_t *name) const
{
    // A last name without a value is passed over.
    for (std::size_t i = 0; i + 1 < attributes_.size(); i += 2)
        if (sameName(attributes_[i].c_str(), name))
            return attributes_[i + 1].c_str();
    return nullptr;
}

const char16_t *CZovXMLNode::GetAttributeValue(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return nullptr;
    // With four entries, index 1 reads position 3, the second value.
    return attributes_[2 * static_cast<std::size_t>(index) + 1].c_str();
}
