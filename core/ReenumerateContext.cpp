/*
 * Keeps texts by key for operations to share, and makes the default context of kind 0 on first
 * use.
 */
#include "core/ReenumerateContext.h"

namespace Core {

void ReenumerateContext::Set(const Common::string &key, const Common::string &text)
{
    texts_.insert(Common::pair<Common::string, Common::string>(key, text));
}

bool ReenumerateContext::Has(const Common::string &key) const
{
    return texts_.find(key) != texts_.end();
}

Common::string ReenumerateContext::Get(const Common::string &key) const
{
    Common::map<Common::string, Common::string>::const_iterator found = texts_.find(key);
    // A stored text may be empty too, so Has is the way to detect an absent key.
    return found == texts_.end() ? Common::string() : found->second;
}

ReenumerateContextPtr defaultReenumerateContext()
{
    // Only the pointer is const: a Set through it would be seen by every holder.
    static const ReenumerateContextPtr context(new ReenumerateContext(0));
    return context;
}

} // namespace Core
