/*
 * Loads the package's dependency file into a caller's reader and then walks its platform entries
 * against the machine's models; loading must come first, as the match reads the reader's root.
 */
#include "install/DependencyFile.h"

namespace install {

namespace {

constexpr int notLoaded = 5;

} // namespace

int LoadDependencyFile(CZovXMLReader &reader)
{
    return reader.LoadFile(dependencyFileName) == CZovXMLReader::Loaded ? 0 : notLoaded;
}

int MatchPlatformModel(const CZovXMLReader &reader, const CPlatformModelList &models)
{
    CZovXMLNode *node = reader.GetRoot();
    // A missing level leaves node null for the remaining steps, so an incomplete file ends as no
    // match.
    for (const char16_t *name : {u"componentdependencies", u"dependent_hardware", u"platforms", u"platform"})
        node = node != nullptr ? node->FindChild(name) : nullptr;
    for (; node != nullptr; node = node->FindNextSibling(u"platform"))
        if (models.Match(node->GetAttribute(u"model")) != 0)
            return 1;
    return 0;
}

} // namespace install
