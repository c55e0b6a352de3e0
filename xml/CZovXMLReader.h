#pragma once

#include "xml/CZovXMLNode.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Reads a whole XML file into a tree of CZovXMLNode below a "#DOCROOT" root and answers one-level
// lookups on it. It keeps elements with their attributes, at most one text node per element and
// CDATA sections; a line break inside text, and a continuation line that starts with white space,
// are not kept (CDATA keeps everything). Nothing it does raises: results are codes and nulls.
//
// The process locale is left alone: Shift_JIS documents decode through iconv, and changing the
// locale would change every decimal text of the library and of the host.
class CZovXMLReader {
public:
    // Results of LoadFile.
    enum LoadResult { Loaded = 0, NoRoot = 1, AlreadyParsed = 2, CannotOpen = 3, ReadFailed = 4, ParseFailed = 5 };
    // A file larger than this is not read (ReadFailed), as the simulated machine's stores are not.
    static constexpr std::size_t largestFile = std::size_t(64) << 20;

    CZovXMLReader();
    virtual ~CZovXMLReader();
    CZovXMLReader(const CZovXMLReader &) = delete;
    CZovXMLReader &operator=(const CZovXMLReader &) = delete;

    // Discards any tree and starts a new, empty root.
    void Reset();
    void Clear();
    // The encoding the next parse assumes; null lets the document's declaration decide.
    void SetEncoding(const char16_t *name);

    CZovXMLNode *GetRoot() const { return root_.get(); }
    bool IsParsed() const { return parsed_; }

    // The first child of parent (null: the root) named exactly name and, when both are given,
    // whose attribute attributeName equals attributeValue without regard to case. Null when
    // nothing is parsed or nothing matches.
    CZovXMLNode *FindNode(CZovXMLNode *parent, const char16_t *name, const char16_t *attributeName = nullptr,
                          const char16_t *attributeValue = nullptr) const;

    int LoadFile(const char16_t *path);
    // 0 and the parsed flag on success, else 5.
    int LoadBuffer(const char *buffer, std::size_t length);
    // One parser pass over the whole buffer; true when the parser accepts all of it.
    bool Parse(const char *buffer, std::size_t length);

private:
    std::unique_ptr<CZovXMLNode> root_;
    std::optional<std::u16string> encoding_;
    bool parsed_ = false;
};
