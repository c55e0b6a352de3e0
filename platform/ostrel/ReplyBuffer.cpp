/*
 * Grows a reply in one byte vector and patches positions and the length into fields already there;
 * finish belongs last, as it records the size at that moment.
 */
#include "platform/ostrel/ReplyBuffer.h"

namespace OstrelSim {
namespace {

void putLittleEndian(uint8_t *at, uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void ReplyBuffer::appendAreas(std::initializer_list<Area> areas)
{
    for (const Area &area : areas) {
        // The size before the insert is the area's position.
        putLittleEndian(bytes_.data() + area.positionField, static_cast<uint32_t>(bytes_.size()), area.positionWidth);
        bytes_.insert(bytes_.end(), area.bytes.begin(), area.bytes.end());
    }
}

const std::vector<uint8_t> &ReplyBuffer::finish(std::size_t totalLengthField)
{
    putLittleEndian(bytes_.data() + totalLengthField, static_cast<uint32_t>(bytes_.size()), 4);
    return bytes_;
}

} // namespace OstrelSim
