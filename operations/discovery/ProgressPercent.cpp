/*
 * Turns blocks left into percentage text, empty when no meaningful percentage exists.
 */
#include "operations/discovery/ProgressPercent.h"

#include "foundation/NumberText.h"

namespace Operations {

Common::string progressPercent(Core::Device &drive, const char *totalName, uint64_t left)
{
    if (!drive.HasAttribute(totalName))
        return Common::string();
    const uint64_t total = Common::parseUInt64(drive.GetAttribute(totalName));
    if (total == 0 || left > total)
        return Common::string();
    // The product is formed in floating point, so it cannot wrap at 64 bits: total 200 with 50
    // left gives 75.
    const long double done = static_cast<long double>(total - left) * 100;
    return Common::toString(static_cast<double>(done / total));
}

Common::string noProgress()
{
    return Common::toString(0.0);
}

} // namespace Operations
