/*
 * Numbers versions as they are added; an empty one is dropped before the count rises, so the
 * numbering has no gaps.
 */
#include "transport/VersionText.h"

#include "foundation/NumberText.h"

void VersionText::add(const Common::string &version)
{
    if (version.empty())
        return;
    if (++count_ > 1)
        text_ += ", ";
    text_ += "(" + Common::toString(count_) + ") " + version;
}
