#include "transport/ReadEnclosureSubcomponentVersions2.h"

#include "foundation/TextUtilities.h"
#include "transport/BigEndianField.h"
#include "transport/ReplyView.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr uint32_t kVersionsPageHeader = 4;
constexpr uint32_t kDescriptorList = 8; // page 7's descriptors start after its 8-byte header
constexpr uint32_t kVersionDescriptorHeader = 4;
constexpr uint32_t kVersionLength = 4;

// The element types whose descriptors carry firmware versions.
constexpr bool kVersioned[] = {false, false, false, true,  true,  true, true,  false, false, false, true,
                               false, true,  false, false, false, true, false, true,  true,  false, false};

// A diagnostic page read by its own page length (in host order once converted), never past
// the buffer.
ReplyView pageView(const unsigned char *page, uint32_t buffer)
{
    return ReplyView(page, kVersionsPageHeader + loadHostOrder<uint16_t>(page + 2), buffer);
}

} // namespace

ReadEnclosureSubcomponentVersions2::ReadEnclosureSubcomponentVersions2(unsigned char *reply)
    : SingleTransferCommand({0x1C, 0x01, 0x07, 0x04, 0x08, 0x00}, kScsiDataIn, reply, kReplyLength), reply_(reply)
{
}

void ReadEnclosureSubcomponentVersions2::afterSuccess()
{
    convertBigEndianInPlace<uint16_t>(reply_ + 2);
    convertBigEndianInPlace<uint32_t>(reply_ + 4);
}

// Positions follow one another in page 7: an overall descriptor, then as many element
// descriptors as page 1 counts for the type, all as long as the first one. A position that does
// not lie within either page ends the walk.
bool ReadEnclosureSubcomponentVersions2::formatVersions(const unsigned char *configurationPage)
{
    for (VersionText &version : versions_)
        version = VersionText();
    const ReplyView configuration = pageView(configurationPage, kReplyLength);
    const ReplyView descriptors = pageView(reply_, kReplyLength);
    uint8_t enclosureLength = 0;
    configuration.byte(11, enclosureLength);
    const auto addVersion = [&](int position, uint64_t descriptor) {
        const uint64_t text = kDescriptorList + descriptor + kVersionDescriptorHeader;
        if (descriptors.has(text, kVersionLength))
            versions_[position].add(Common::versionBytesToString(descriptors.at(text)));
    };
    uint64_t previousCount = 0;
    uint64_t previousLength = 0;
    uint64_t previousFirst = 0;
    for (int position = 0; position < kPositions; ++position) {
        const uint64_t overall = (previousLength + kVersionDescriptorHeader) * previousCount + previousFirst;
        uint8_t count = 0;
        uint8_t overallLength = 0;
        if (!configuration.byte(13 + enclosureLength + 4 * position, count) ||
            !descriptors.byte(kDescriptorList + overall + 3, overallLength))
            break;
        const uint64_t first = overall + overallLength + kVersionDescriptorHeader;
        uint8_t elementLength = 0;
        const bool haveElements = descriptors.byte(kDescriptorList + first + 3, elementLength);
        if (kVersioned[position] && count > 0) {
            if (overallLength > 0) {
                addVersion(position, overall);
            } else if (haveElements && elementLength > 0) {
                for (uint64_t i = 0; i < count; ++i)
                    addVersion(position, first + i * (elementLength + kVersionDescriptorHeader));
            }
        }
        if (!haveElements)
            break;
        previousCount = count;
        previousLength = elementLength;
        previousFirst = first;
    }
    if (versions_[6].empty())
        versions_[6] = versions_[12];
    else if (versions_[12].empty())
        versions_[12] = versions_[6];
    return true;
}
