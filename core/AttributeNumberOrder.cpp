/*
 * Compares two devices by a number parsed from one attribute, and holds the three parsers used for
 * it. The template body lives here, so a sort can use only the pairs of number type and parser
 * instantiated at the end; a new pair needs its own line there.
 */
#include "core/AttributeNumberOrder.h"

#include "core/Device.h"

#include "foundation/NumberText.h"

namespace Core {

template <class Number, Number (*Read)(const Common::string &)>
bool AttributeNumberOrder<Number, Read>::operator()(const DevicePtr &earlier, const DevicePtr &later) const
{
    const Number a = Read(earlier->GetAttribute(name_));
    const Number b = Read(later->GetAttribute(name_));
    // Falling order swaps the operands instead of negating the result: with 5 and 5, negation
    // would answer true in both directions.
    return descending_ == 0 ? a < b : b < a;
}

unsigned short readUInt16(const Common::string &text)
{
    return Common::toUInt16(text);
}

unsigned int readInt32Unsigned(const Common::string &text)
{
    return static_cast<unsigned int>(Common::toInt32(text));
}

std::uint64_t readInt64Unsigned(const Common::string &text)
{
    return Common::parseUInt64(text);
}

template class AttributeNumberOrder<unsigned short, readUInt16>;
template class AttributeNumberOrder<unsigned int, readInt32Unsigned>;
template class AttributeNumberOrder<std::uint64_t, readInt64Unsigned>;

} // namespace Core
