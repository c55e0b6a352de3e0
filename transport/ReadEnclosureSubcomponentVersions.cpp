/*
 * Reads a descriptor table into the caller's buffer and groups its version texts by kind.
 * formatVersions works on whatever that buffer holds, so it belongs after a successful execution
 * and before getVersion.
 */
#include "transport/ReadEnclosureSubcomponentVersions.h"

#include "foundation/TextUtilities.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr int kDescriptors = 20;
constexpr int kFirstDescriptor = 4;
constexpr int kDescriptorLength = 8;
constexpr unsigned char kDescriptorTag = 0x10;

} // namespace

ReadEnclosureSubcomponentVersions::ReadEnclosureSubcomponentVersions(unsigned char *reply)
    : SingleTransferCommand({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, kReplyLength, 0}, kScsiDataIn, reply, kReplyLength),
      reply_(reply)
{
}

void ReadEnclosureSubcomponentVersions::afterSuccess()
{
    convertBigEndianInPlace<uint16_t>(reply_ + 2);
}

// The 20 descriptors fill the 164 bytes exactly, so the walk cannot leave the reply.
bool ReadEnclosureSubcomponentVersions::formatVersions()
{
    // Starting from empty texts keeps a repeated call from adding to earlier results.
    for (VersionText &version : versions_)
        version = VersionText();
    for (int i = 0; i < kDescriptors; ++i) {
        // The last descriptor, i = 19, starts at 4 + 8 * 19 = 156 and ends at byte 163.
        const unsigned char *descriptor = reply_ + kFirstDescriptor + kDescriptorLength * i;
        // The first other tag ends the list, even if matching descriptors follow.
        if (descriptor[0] != kDescriptorTag)
            break;
        const Common::string version = Common::versionBytesToString(descriptor + 4);
        const unsigned char kind = descriptor[2];
        // The kind comes from the device, so values of 7 and above are skipped to keep the index
        // inside versions_.
        if (kind < kKinds)
            versions_[kind].add(version);
    }
    return true;
}
