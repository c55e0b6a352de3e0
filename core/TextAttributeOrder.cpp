/*
 * Reads the attribute from both devices at each comparison; falling order swaps the operands of
 * the same less-than.
 */
#include "core/TextAttributeOrder.h"

#include "core/Device.h"

namespace Core {

bool TextAttributeOrder::operator()(const DevicePtr &earlier, const DevicePtr &later) const
{
    const Common::string a = earlier->GetAttribute(name_);
    const Common::string b = later->GetAttribute(name_);
    return descending_ == 0 ? a < b : b < a;
}

} // namespace Core
