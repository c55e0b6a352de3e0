/*
 * Renders a node tree as indented text that tests can compare, and converts between UTF-8 and
 * UTF-16 for them. dump() starts at the first child of its node; dumpInto() loops over siblings
 * and recurses into children, so stack use grows with depth and not with width.
 */
#include "TreeDump.h"

#include "foundation/Utf.h"

namespace xmltest {

namespace {

void dumpInto(std::string &out, const CZovXMLNode *node, int depth)
{
    for (; node != nullptr; node = node->GetNextSibling()) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += narrow(node->GetName());
        if (node->GetKind() == CZovXMLNode::CharacterData) {
            out += ":" + narrow(node->GetText());
        } else if (node->GetAttributeCount() > 0) {
            // Attributes are shown by position: x='1' y='2' gives [0=1,1=2].
            out += "[";
            for (int i = 0; i < node->GetAttributeCount(); ++i)
                out += (i > 0 ? "," : "") + std::to_string(i) + "=" + narrow(node->GetAttributeValue(i));
            out += "]";
        }
        out += "\n";
        dumpInto(out, node->GetFirstChild(), depth + 1);
    }
}

} // namespace

std::string dump(const CZovXMLNode *node)
{
    std::string out;
    if (node != nullptr)
        dumpInto(out, node->GetFirstChild(), 0);
    return out;
}

std::u16string wide(const std::string &utf8)
{
    return util::u8tou16(utf8, u'\uFFFD');
}

std::string narrow(const char16_t *text)
{
    return text == nullptr ? "(null)" : util::u16tou8(text, '?');
}

} // namespace xmltest
