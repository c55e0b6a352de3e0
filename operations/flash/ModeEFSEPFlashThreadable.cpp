#include "operations/flash/ModeEFSEPFlashThreadable.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/LogFlashMessage.h"
#include "operations/flash/SEPRescanTable.h"

#include "operations/common/EnclosureDeviceIdentity.h"
#include "operations/common/SEPProductRows.h"
#include "operations/common/RunScsiCommand.h"

#include "core/UniqueIdTag.h"
#include "core/Vocabulary.h"
#include "foundation/TextUtilities.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"
#include "transport/BMICDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/FlashSEPFirmware.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

namespace {

using IdentifyReply = Common::copy_ptr<_PHYSICAL_DRIVE_STATUS>;

constexpr unsigned char kLevel = 2;
constexpr uint32_t kChunkSize = 4096;
constexpr int kPaths = 8;
constexpr uint32_t kNotFoundAgain = 0x80000000u;
constexpr float kLastRevisionMovingUp = 1.42f;
constexpr unsigned char kWWIDMove = 8;

// A port text that names a port: not blank, not empty, not unknown ("??"); else empty.
Common::string portOf(const char *field)
{
    const Common::string text = Common::fromFixedField(field, 2);
    if (text == "  " || text == "??")
        return Common::string();
    return text;
}

// 0 and 255 name no box.
unsigned char boxOf(unsigned char box)
{
    return box == 255 ? 0 : box;
}

// The reply's active path, when its number names one of the eight paths and that path is present.
bool activePathOf(const _PHYSICAL_DRIVE_STATUS &reply, Common::string &pathPort, unsigned char &pathBox)
{
    const int path = reply.bActivePathNumber;
    if (path >= kPaths || (reply.bRedundantPathPresentMap & (1u << path)) == 0)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&reply);
    pathPort =
        portOf(reinterpret_cast<const char *>(bytes + offsetof(_PHYSICAL_DRIVE_STATUS, sMultiPathPort1) + 2 * path));
    pathBox = boxOf(bytes[offsetof(_PHYSICAL_DRIVE_STATUS, bMultiPathBox1) + path]);
    return true;
}

Common::string productOf(const _PHYSICAL_DRIVE_STATUS &reply)
{
    return Common::fromFixedField(reply.sDriveModel + 8, 16);
}

} // namespace

ModeEFSEPFlashThreadable::ModeEFSEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId,
                                                   const unsigned char *image, uint32_t imageSize)
    : SEPFlashThreadable(sep, productId, image, imageSize)
{
    const Core::DevicePtr controller = Schema::FindController(sep->GetParent());
    auto *bmic = dynamic_cast<BMICDevice *>(controller.get());
    if (bmic == nullptr || sepDevice() == nullptr) {
        // Nothing can be identified: the search after the reset compares with an all-zero reply.
        learn(_PHYSICAL_DRIVE_STATUS{}, controller);
        return;
    }
    IdentifyReply reply;
    // A failed identification leaves what the reply holds (zeros when nothing came back).
    Schema::IdentifyPhysicalDevice(controller, *bmic, sepDevice()->GetSEPNumber(), reply, Core::UniqueIdTag::kSEP);
    learn(*reply, controller);
}

ModeEFSEPFlashThreadable::~ModeEFSEPFlashThreadable() = default;

void ModeEFSEPFlashThreadable::learn(const _PHYSICAL_DRIVE_STATUS &reply, const Core::DevicePtr &controller)
{
    std::memcpy(wwid.data(), reply.bWWID, wwid.size());
    port = portOf(reply.sPhysicalPort);
    box = boxOf(reply.bPhysicalBox);
    if (!port.empty() && box != 0 && controller.get() != nullptr && Operations::supportsMultiPath(controller))
        activePathOf(reply, activePathPort, activePathBox);
    if (hasSEPProductQuirk(productId, SEPProductQuirk::kWWIDMovesOverReset)) {
        firmwareRevision =
            Common::toFloat(Common::fromFixedField(reply.sDriveFirmwareRevision, sizeof reply.sDriveFirmwareRevision));
    }
}

void ModeEFSEPFlashThreadable::operator()()
{
    // Binary chunks for the products whose row says so; every other one takes S-record text.
    const FlashSEPFirmware::Selector selector = hasSEPProductQuirk(productId, SEPProductQuirk::kBinaryChunks)
                                                    ? FlashSEPFirmware::Selector::ModeEChunksAtOffsets
                                                    : FlashSEPFirmware::Selector::ModeESRecordBlocks;
    FlashSEPFirmware command(selector, image, imageSize, kChunkSize);
    download(command);
    logFlashMessage(kLevel, "Flash finished");
    if (result.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR)) {
        PublishAttribute(
            result, Core::Attribute(ATTR_NAME_ADDITIONAL_STATUS, Common::toString(command.getFailureInformation())));
        logFlashMessage(kLevel, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    }
    if (result.IsSuccess()) {
        logFlashMessage(kLevel, "Flash succeeded");
        return;
    }
    publishUniqueId(result);
    logFlashMessage(kLevel, "Flash failed");
}

bool ModeEFSEPFlashThreadable::resetApplies() const
{
    return result.IsSuccess() || result.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

void ModeEFSEPFlashThreadable::reset()
{
    if (!resetApplies())
        return;
    Core::OperationReturn activation;
    FlashSEPFirmware command(FlashSEPFirmware::Selector::Activation, nullptr, 0, kChunkSize);
    logFlashMessage(kLevel, "Resetting SEP");
    Operations::runScsiCommand(command, sepDevice(), activation);
    // After a device flash error the result keeps the flash's outcome; the reset shows in the log.
    if (result.IsSuccess()) {
        result = activation;
        publishUniqueId(result);
    }
    logFlashMessage(kLevel, activation.IsSuccess() ? "Reset succeeded" : "Reset failed");
}

void ModeEFSEPFlashThreadable::rediscover(SEPRescanTable &rescan)
{
    if (!resetApplies())
        return;
    const Core::DevicePtr controller = Schema::FindController(sep->GetParent());
    auto *bmic = dynamic_cast<BMICDevice *>(controller.get());
    auto *scsi = dynamic_cast<ConcreteSCSIDevice *>(controller.get());
    logFlashMessage(kLevel, "Discovering SEP after reset");
    if (bmic != nullptr && scsi != nullptr && findAgain(rescan, controller, *bmic, *scsi)) {
        logFlashMessage(kLevel, "Discovery succeeded");
        return;
    }
    reportNotFound();
    logFlashMessage(kLevel, "Discovery failed");
}

// The entries are walked in the report's order until one is this processor; an entry that could not
// be identified is still checked, but ends the search.
bool ModeEFSEPFlashThreadable::findAgain(SEPRescanTable &rescan, const Core::DevicePtr &controller, BMICDevice &bmic,
                                         ConcreteSCSIDevice &scsi) const
{
    bool found = false;
    rescan.search(controller, bmic, scsi, [&](const SEPRescanTable::Candidate &candidate) {
        found = isThisProcessor(*candidate.reply);
        return !found;
    });
    return found;
}

bool ModeEFSEPFlashThreadable::isThisProcessor(const _PHYSICAL_DRIVE_STATUS &reply) const
{
    WWID found;
    std::memcpy(found.data(), reply.bWWID, found.size());
    if (found == wwid || samePath(reply))
        return true;
    if (hasSEPProductQuirk(productId, SEPProductQuirk::kComesBackRenamed))
        return productOf(reply) == productId;
    return hasSEPProductQuirk(productId, SEPProductQuirk::kWWIDMovesOverReset) && sameWWIDOverReset(found);
}

// The last of the eight bytes moves by 8, without carry into the byte before: up from a revision
// up to 1.42, down from a later one. Without a known revision there is no such test.
bool ModeEFSEPFlashThreadable::sameWWIDOverReset(const WWID &found) const
{
    if (firmwareRevision <= 0)
        return false;
    WWID lower = firmwareRevision <= kLastRevisionMovingUp ? wwid : found;
    const WWID &higher = firmwareRevision <= kLastRevisionMovingUp ? found : wwid;
    lower.back() = static_cast<unsigned char>(lower.back() + kWWIDMove);
    return lower == higher;
}

// The same product at the same port and box, or, when the processor had an active path, on the
// same active path.
bool ModeEFSEPFlashThreadable::samePath(const _PHYSICAL_DRIVE_STATUS &reply) const
{
    const Common::string foundPort = portOf(reply.sPhysicalPort);
    const unsigned char foundBox = boxOf(reply.bPhysicalBox);
    if (productOf(reply) != productId || port.empty() || box == 0 || foundPort.empty() || foundBox == 0)
        return false;
    if (activePathPort.empty() || activePathBox == 0)
        return foundPort == port && foundBox == box;
    Common::string pathPort;
    unsigned char pathBox = 0;
    return activePathOf(reply, pathPort, pathBox) && pathPort == activePathPort && pathBox == activePathBox;
}

void ModeEFSEPFlashThreadable::reportNotFound()
{
    if (result.IsSuccess()) {
        PublishAttribute(result, Core::Attribute(ATTR_NAME_ADDITIONAL_STATUS, Common::toString(kNotFoundAgain)));
        PublishAttribute(result, Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR));
        return;
    }
    // Read unsigned: the failure information may already use the top bit.
    const auto information =
        static_cast<uint32_t>(Common::parseUInt64(result.GetAttribute(ATTR_NAME_ADDITIONAL_STATUS)));
    PublishAttribute(result,
                     Core::Attribute(ATTR_NAME_ADDITIONAL_STATUS, Common::toString(information | kNotFoundAgain)));
}
