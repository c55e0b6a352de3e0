// The install framework's XML reader over any bytes, in the document's own encoding or with
// Shift_JIS imposed: it answers without raising, and a tree it builds is sound (every node's parent
// links back, character data has text, lookups find what the chain holds).
#include "fuzz/FuzzSupport.h"
#include "xml/CZovXMLReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkTree(const CZovXMLReader &reader, CZovXMLNode *root)
{
    std::vector<CZovXMLNode *> pending{root};
    while (!pending.empty()) {
        CZovXMLNode *parent = pending.back();
        pending.pop_back();
        for (CZovXMLNode *node = parent->GetFirstChild(); node != nullptr; node = node->GetNextSibling()) {
            require(node->GetParent() == parent);
            if (node->GetKind() == CZovXMLNode::CharacterData)
                require(node->GetText() != nullptr);
            CZovXMLNode *found = reader.FindNode(parent, node->GetName());
            require(found != nullptr && std::u16string_view(found->GetName()) == node->GetName());
            for (int i = 0; i < node->GetAttributeCount(); ++i)
                require(node->GetAttributeValue(i) != nullptr);
            require(node->GetAttributeValue(node->GetAttributeCount()) == nullptr);
            pending.push_back(node);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char *document = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    CZovXMLReader reader;
    if (data[0] & 1) {
        reader.SetEncoding(u"SHIFT_JIS");
        reader.Parse(document, length);
        return 0;
    }
    const bool loaded = reader.LoadBuffer(document, length) == CZovXMLReader::Loaded;
    fuzzsupport::reached(loaded, "the XML reader's tree");
    if (loaded) {
        require(reader.IsParsed());
        checkTree(reader, reader.GetRoot());
    } else {
        require(!reader.IsParsed());
        require(reader.FindNode(nullptr, u"zov_package") == nullptr);
    }
    return 0;
}
