/*
 * Finds the tape drives among the non-disk devices of a controller, storage system or cage and
 * attaches them as its children. The three Visit overloads lead to discoverTapes, which identifies
 * the controller, builds the cage and candidate maps and fills a TapeScene with the facts that
 * hold for the whole visit. It then calls tapeAt for each candidate that belongs under the visited
 * device. tapeAt decides from the inquiry whether the device is a tape, creates it and has
 * publishLocation and publishIdentity write its attributes.
 */
#include "operations/discovery/DiscoverTapeDrive.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DriveCageMap.h"
#include "operations/discovery/DrivePathList.h"
#include "operations/discovery/DrivePlacement.h"
#include "operations/discovery/PhysicalDriveReply.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "commands/SensePhysicalDriveCommand.h"
#include "core/Filter.h"
#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/ArrayController.h"
#include "schema/DriveCage.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/StorageSystem.h"
#include "schema/TapeDrive.h"

#include <cstring>

namespace Operations {

namespace {

using SpecialInquiry = SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, 0>;

constexpr uint8_t kSequentialAccess = 1;
constexpr uint8_t kCdDvd = 5;
// Marks a box or bay number the reply does not know; numberOrUnknown turns it into text.
constexpr uint8_t kUnknown = 0xFF;

// The width is deduced from the array itself, so it cannot drift from the record's layout; a plain
// pointer does not compile here.
template <std::size_t Width>
Common::string textOf(const char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

bool isTape(const _PASS_THROUGH_SPECIAL_INQUIRY &inquiry)
{
    // The top bit is masked off before the comparison, so 0x81 counts as type 1 and 0x85 as type
    // 5. A zeroed reply has type 0 and is no tape.
    const uint8_t type = inquiry.deviceInformationResponse.bDeviceType & 0x7F;
    return type == kSequentialAccess || type == kCdDvd;
}

const char *bootMode(const _PASS_THROUGH_SPECIAL_INQUIRY &inquiry)
{
    const _SCSI_STANDARD_INQUIRY_DATA &standard = inquiry.standardInquiryResponse;
    const Common::string vendor = textOf(standard.sVendorID);
    // The vendor names are spelled with their padding to the field's eight characters, and the
    // comparison is exact.
    const bool makers = vendor == "VELMOR  " || vendor == "QUARN   ";
    if (!makers || std::memcmp(standard.bVendorSpecific2, "DR-", 3) != 0)
        return ATTR_VALUE_TZRV_MODE_NOT_SUPPORTED;
    // The low five bits of this byte hold the SCSI device type. For a drive that passed the test
    // above, 0x05 means it is answering as a CD/DVD device, so the mode is enabled; 0x01 gives
    // disabled.
    return (standard.deviceInfo[0] & 0x1F) == kCdDvd ? ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED
                                                     : ATTR_VALUE_TZRV_MODE_SUPPORTED_DISABLED;
}

void publishIdentity(Core::Device &tape, const _PASS_THROUGH_SPECIAL_INQUIRY &inquiry)
{
    AttributeWriter writer(tape);
    const _SCSI_STANDARD_INQUIRY_DATA &standard = inquiry.standardInquiryResponse;
    const _SCSI_VELMOR_INQUIRY_DATA &makers = inquiry.velmorInquiryResponse;
    writer.text(ATTR_NAME_PRODUCT_ID, textOf(standard.sProductID));
    writer.text(ATTR_NAME_VENDOR_ID, textOf(standard.sVendorID));
    writer.text(ATTR_NAME_REVISION_LEVEL, textOf(standard.sProductRevisionLevel));
    writer.text(ATTR_NAME_VELMOR_PRODUCT_ID, textOf(makers.sProductID));
    writer.text(ATTR_NAME_VELMOR_VENDOR_ID, textOf(makers.sVendorID));
    writer.text(ATTR_NAME_VELMOR_REVISION_LEVEL, textOf(makers.sProductRevisionLevel));
    writer.text(ATTR_NAME_SERIAL_NUMBER, textOf(inquiry.deviceInformationResponse.sSerialNumber));
    // The mode has to be published before the status, because the status is chosen by reading the
    // mode back from the tape.
    const char *mode = bootMode(inquiry);
    writer.text(ATTR_NAME_TZRV_MODE, mode);
    writer.text(ATTR_NAME_STATUS, tape.HasAttributeValue(ATTR_NAME_TZRV_MODE, ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED)
                                      ? ATTR_VALUE_STATUS_OK_TZRV_MODE
                                      : ATTR_VALUE_STATUS_OK);
}

// Zero is an ordinary number here and becomes "0"; only 255 gives the unknown text.
Common::string numberOrUnknown(uint8_t value, const char *unknown)
{
    return value == kUnknown ? Common::string(unknown) : Common::toString(value);
}

// What the visit knows of the controller for every tape.
struct TapeScene {
    Core::DevicePtr controller;
    bool enclosureAddressing;
    // This flag and the next start as false and get their values only once the controller is known
    // not to be null.
    bool storageSystem;
    bool multiPath;
};

// Which attributes appear depends on the addressing. Enclosure addressing gives port, box and bay;
// a storage system without it gives box, bay, SCSI bus and SCSI ID; any other controller gives bus
// and ID alone.
void publishLocation(Core::Device &tape, const _PHYSICAL_DRIVE_STATUS &reply, const TapeScene &scene)
{
    AttributeWriter writer(tape);
    if (scene.enclosureAddressing) {
        const Common::string port = textOf(reply.sPhysicalPort);
        // An empty field, two question marks and two blanks all stand for a port that is not
        // known.
        const bool unknown = port.empty() || port == "??" || port == "  ";
        writer.text(ATTR_NAME_PORT, unknown ? Common::string(ATTR_VALUE_PORT_UNKNOWN) : port);
    }
    if (scene.enclosureAddressing || scene.storageSystem) {
        writer.text(ATTR_NAME_BOX, numberOrUnknown(reply.bPhysicalBox, ATTR_VALUE_BOX_UNKNOWN));
        writer.text(ATTR_NAME_BAY, numberOrUnknown(reply.bPhysicalBay, ATTR_VALUE_BAY_UNKNOWN));
    }
    if (!scene.enclosureAddressing) {
        writer.number(ATTR_NAME_SCSI_BUS, reply.bSCSIBus);
        writer.number(ATTR_NAME_SCSI_ID, reply.bSCSIID);
    }
    if (scene.enclosureAddressing && scene.multiPath) {
        Core::AttributePublisher::PublishAttribute(
            tape, Core::Attribute(ATTR_NAME_MULTI_DOMAIN_PATHS, Core::AttributeValue(DrivePathList(reply))));
    }
    // With both maps zero no status is published at all. Otherwise a failure outweighs the paths
    // present: present 0x03 with failure 0x02 gives path failure, and present 0x03 with failure 0
    // gives OK.
    if (reply.bRedundantPathPresentMap != 0 || reply.bRedundantPathFailureMap != 0) {
        Core::AttributePublisher::Publish(
            tape, Core::Attribute(ATTR_NAME_MULTI_DOMAIN_STATUS, reply.bRedundantPathFailureMap != 0
                                                                     ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                                                     : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK));
    }
}

// The tape at device number n, or null when n is no tape or its inquiry fails. A tape whose
// identify fails shows no location: its reply holds nothing the controller said.
Core::DevicePtr tapeAt(BMICDevice &facet, unsigned n, const TapeScene &scene, const LibraryDrives &library)
{
    // The inquiry is addressed by the library's number for the device, while the identify below
    // takes n itself; the two must not be swapped.
    SpecialInquiry inquiry(static_cast<uint16_t>(library.libraryNumber(n)), 0);
    if (!inquiry.execute(facet))
        return Core::DevicePtr();
    _PASS_THROUGH_SPECIAL_INQUIRY answer{};
    // The copy is bounded by both sizes: a longer reply is cut, and a shorter one leaves the rest
    // of the record zero.
    std::memcpy(&answer, inquiry.payload().get(), std::min<std::size_t>(inquiry.payload().length(), sizeof answer));
    if (!isTape(answer))
        return Core::DevicePtr();
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> payload;
    const bool identified = Schema::IdentifyPhysicalDevice(scene.controller, facet, static_cast<uint16_t>(n), payload,
                                                           Core::UniqueIdTag::kTapeDrive)
                                .IsSuccess();
    Core::DevicePtr tape(new Schema::TapeDrive(library.handleOf(n), static_cast<unsigned short>(n)));
    if (identified)
        publishLocation(*tape, PhysicalDriveReply(payload).record, scene);
    // The identity comes from the inquiry alone, so a tape gets it even when its identify failed.
    publishIdentity(*tape, answer);
    return tape;
}

Core::OperationReturn discoverTapes(Core::Device &visited, BMICDevice &facet)
{
    Core::OperationReturn result;
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    // The payload is dereferenced from here on, so both a command that did not run and a failed
    // result must leave first.
    if (!runBmicCommand(identify, &facet, result) || !result.IsSuccess())
        return result;
    const bool enclosureAddressing = AddressesByEnclosure(*identify.payload());
    // A box that could not be read fails the visit and places nothing, as a failed logical-drive
    // read does, rather than placing its drives here as well as under their cage.
    const std::optional<PhysicalDriveMap> cages = BuildDriveCageMap(visited, facet, *identify.payload());
    if (!cages)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    const PhysicalDriveMap candidates(NonDiskMap(facet, identify.payload()));
    TapeScene scene{Schema::FindController(visited.GetSharedThis()), enclosureAddressing, false, false};
    // The result is still a success at this point, so a device without a controller ends the visit
    // with no tapes and no failure.
    if (scene.controller.get() == nullptr)
        return result;
    // The type is asked of the controller that was found, not of the visited device, which may be
    // a cage.
    scene.storageSystem = scene.controller->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
    scene.multiPath = SupportsMultiPath(scene.controller);
    const LibraryDrives library(scene.controller, OSTREL_CLASS_TAPE_DRIVE, enclosureAddressing);
    for (unsigned n = 0; n < candidates.BitCount(); ++n) {
        // Both map tests come before tapeAt, so no inquiry is sent for a device that is placed
        // elsewhere. With 3 and 9 as candidates and only 9 placed here, only 9 is asked.
        if (!candidates.IsSet(n) || !PlacedHere(visited, *cages, n))
            continue;
        Core::DevicePtr tape = tapeAt(facet, n, scene, library);
        // A null tape is passed over and the loop goes on, so one silent device does not hide the
        // ones after it.
        if (tape.get() != nullptr)
            visited.AddChildDevice(tape);
    }
    return result;
}

// Leaves the decision to LocalControllersOnly and holds no state of its own, so pFilterImpl can
// create a fresh one on each call.
class DiscoverTapeDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override { return LocalControllersOnly(device); }
};

} // namespace

DiscoverTapeDrive::DiscoverTapeDrive() : Core::DeviceOperation(7)
{
}

Common::string DiscoverTapeDrive::GetName()
{
    return OPERATION_DISCOVER_TAPE_DRIVES;
}

int DiscoverTapeDrive::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverTapeDrive::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverTapeDriveFilter());
}

// The visited object goes in twice, as the parent that receives the tapes and as the facet that
// carries the commands; the other two overloads do the same.
Core::OperationReturn DiscoverTapeDrive::Visit(Schema::ArrayController &controller)
{
    return discoverTapes(controller, controller);
}

Core::OperationReturn DiscoverTapeDrive::Visit(Schema::DriveCage &cage)
{
    return discoverTapes(cage, cage);
}

Core::OperationReturn DiscoverTapeDrive::Visit(Schema::StorageSystem &system)
{
    return discoverTapes(system, system);
}

} // namespace Operations
