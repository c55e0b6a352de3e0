/*
 * Reads a storage system through a chain of controller senses, publishes what each reply gives,
 * and builds the box's settings tree. The visit starts with the identify reply, which later
 * publishers use beside their own replies. One result object runs through the chain, and once it
 * holds a failure no further command is sent; the outcome is then recorded on the box. The
 * capability is built separately, from the controller group and a fresh report of the host modes.
 */
#include "operations/discovery/ReadStorageSystemInfo.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerGroup.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/BuildArrayControllerCapability.h"
#include "operations/discovery/ControllerParameterAttributes.h"
#include "operations/discovery/FilterIsHostModeController.h"
#include "operations/discovery/switches/AccessKey.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/StorageSystem.h"
#include "transport/ReportHostModes.h"

#include <cstdio>

namespace Operations {

namespace {

using IdentifyReply = Common::copy_ptr<_IDENTIFY_CONTROLLER>;

constexpr uint32_t kNoActiveActiveSubmode = 0x1000;
constexpr uint16_t kExplicitSubmode = 0x0001;

// One row per mode bit. The current-mode byte and the supported-modes byte are both tested against
// the same bit, each with its own text.
struct RedundancyModeBit {
    uint8_t bit;
    const char *current;
    const char *supported;
};

// Tested in this order: the first set bit names the current mode.
const RedundancyModeBit redundancyModes[] = {
    {0x08, ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE,
     ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ASYMMETRICAL_ACTIVE_ACTIVE},
    {0x10, ATTR_VALUE_REDUNDANCY_MODE_SYMMETRICAL_ACTIVE_ACTIVE,
     ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_SYMMETRICAL_ACTIVE_ACTIVE},
    {0x01, ATTR_VALUE_REDUNDANCY_MODE_ACTIVE_STANDBY, ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_ACTIVE_STANDBY},
    {0x02, ATTR_VALUE_REDUNDANCY_MODE_PRIMARY_SECONDARY, ATTR_VALUE_REDUNDANCY_MODES_SUPPORTED_PRIMARY_SECONDARY},
};

// Removed before every redundancy reading. The path-timing attributes are set nowhere: their
// reply bytes stay unpublished.
const char *const redundancyAttributes[] = {
    ATTR_NAME_REDUNDANCY_MODE,
    ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE,
    ATTR_NAME_MINIMUM_PERCENT_PROXIED_REQUESTS,
    ATTR_NAME_MINIMUM_REQUESTS_FOR_IMPLICIT_PATH_CHANGES,
    ATTR_NAME_MINIMUM_PATH_OWNERSHIP_TIME_AFTER_BOOT,
    ATTR_NAME_MINIMUM_PATH_OWNERSHIP_TIME_AFTER_PATH_CHANGE,
    ATTR_NAME_REDUNDANCY_MODES_SUPPORTED,
};

// Sends a runner command of the chain while the result is still a success; true when its reply
// may be read.
template <class Command>
bool senseInChain(Command &command, Schema::StorageSystem &system, Core::OperationReturn &result)
{
    // A failure left by an earlier command stops the chain here, before anything is sent.
    if (!result.IsSuccess())
        return false;
    // The payload may be read only when the command ran and the result is still a success, so both
    // are required.
    return runBmicCommand(command, &system, result) && result.IsSuccess();
}

void publishCounts(Schema::StorageSystem &system, const IdentifyReply &identify)
{
    AttributeWriter writer(system);
    writer.number(ATTR_NAME_LOGICAL_DRIVE_COUNT, static_cast<unsigned short>(ConfiguredLogicalDriveCount(identify)));
    // The two drive maps are merged before counting, so a drive marked in both counts once.
    DrivePresentMap drives(system, identify);
    drives |= ExternalDriveMap(system, identify);
    writer.number(ATTR_NAME_PHYSICAL_DRIVE_COUNT, drives.Count());
}

void publishBoxName(Schema::StorageSystem &system, const _CONTROLLER_PARAMETERS &parameters)
{
    Common::string name = Common::fromFixedField(parameters.sHardwareName, sizeof parameters.sHardwareName);
    // The chassis serial number replaces an empty hardware name, but only if it is already on the
    // box.
    if (name.empty() && system.HasAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER))
        name = system.GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER);
    // Published also when empty: the name the box goes by, even none.
    Core::AttributePublisher::Publish(system, Core::Attribute(ATTR_NAME_BOX_NAME, name));
}

void publishRedundancy(Schema::StorageSystem &system, const IdentifyReply &identify,
                       const Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS> &redundancy)
{
    AttributeWriter writer(system);
    // The steps below publish only under conditions, so without this removal a box whose current
    // mode is now 0 would keep showing its former mode.
    for (const char *name : redundancyAttributes)
        writer.remove(name);
    // This record is built without the reply. One that holds the reply is set further down, only
    // for the asymmetrical active-active mode with a submode.
    system.SetRedundancy(0, Schema::StorageSystem::RedundancyMap(system));
    const uint8_t current = redundancy->bCurrentControllerMode;
    if (current != 0) {
        const char *mode = "";
        // With 0x18 both active-active bits are set and the first row, asymmetrical, wins. 0x04
        // matches no row and leaves the text empty.
        for (const RedundancyModeBit &each : redundancyModes) {
            if ((current & each.bit) != 0) {
                mode = each.current;
                break;
            }
        }
        writer.text(ATTR_NAME_REDUNDANCY_MODE, mode);
        // The flag is a negative one: the submode applies while the bit is clear.
        const bool submode = (identify->dwYetMoreControllerFlags & kNoActiveActiveSubmode) == 0;
        // Wrapping the pointer in a string makes this compare the texts rather than the addresses.
        if (Common::string(mode) == ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE && submode) {
            const bool explicitSubmode = (redundancy->wMoreSlotControlFlags & kExplicitSubmode) != 0;
            writer.text(ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE,
                        explicitSubmode ? ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_EXPLICIT
                                        : ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT);
            system.SetRedundancy(1, Schema::StorageSystem::RedundancyMap(system, redundancy));
        }
    }
    Common::list<Core::AttributeValue> supported;
    // Unlike the current mode, every set bit counts here: 0x09 lists asymmetrical active-active
    // and then active-standby, in table order.
    for (const RedundancyModeBit &each : redundancyModes) {
        if ((redundancy->bSupportedControllerModes & each.bit) != 0)
            supported.push_back(Core::AttributeValue(each.supported));
    }
    // With no known bit set the attribute stays removed instead of holding an empty list.
    if (!supported.empty())
        writer.list(ATTR_NAME_REDUNDANCY_MODES_SUPPORTED, supported);
}

void publishNodeName(Schema::StorageSystem &system, const _SUBSYSTEM_PARAMETERS &subsystem)
{
    Common::string digits;
    bool allZero = true;
    for (char byte : subsystem.bNodeName) {
        char pair[3];
        // The cast matters where char is signed: 0xA5 would otherwise be widened to FFFFFFA5 and
        // cut to "FF" by the three-byte buffer.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
        digits += pair;
        allZero = allZero && byte == 0;
    }
    // A name of zero bytes only counts as no name and is not published.
    if (!allZero)
        AttributeWriter(system).text(ATTR_NAME_NODE_NAME, digits);
}

// The senses that follow a good IDENTIFY CONTROLLER, each while the result is still a success.
void readAfterIdentify(Schema::StorageSystem &system, const IdentifyReply &identify, Core::OperationReturn &result)
{
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> cache(0, 0);
    if (senseInChain(cache, system, result))
        publishCacheRatio(system, identify, cache.payload());
    SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
    if (senseInChain(parameters, system, result)) {
        publishControllerParameters(system, identify, parameters.payload(), system.GetProductId());
        publishBoxName(system, *parameters.payload());
    }
    // The surface and MNP senses are probes: a failure skips only their own step.
    SenseControllerCommand<SenseSurfaceStatusTrait> surface(0, 0);
    // Calling execute directly keeps a failure out of the result, so the chain goes on. The result
    // is still tested first, so a chain that has already failed sends no probe.
    if (result.IsSuccess() && surface.execute(system))
        publishSurfaceAnalysis(system, identify, surface.payload());
    SenseControllerCommand<SenseMNPStatusTrait> mnp(0, 0);
    if (result.IsSuccess() && mnp.execute(system))
        publishMNPDelayAndVOD(system, identify, mnp.payload());
    SenseControllerCommand<SenseRedundantParameterTrait> redundancy(0, 0);
    if (senseInChain(redundancy, system, result))
        publishRedundancy(system, identify, redundancy.payload());
    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem(0, 0);
    if (senseInChain(subsystem, system, result))
        publishNodeName(system, *subsystem.payload());
}

// The host modes the box reports, with the configured key and then, refused, with none.
bool reportHostModes(Core::Device &device, Common::map<unsigned char, Common::string> &modes)
{
    auto *scsi = dynamic_cast<SCSIDevice *>(&device);
    // A device without a SCSI interface cannot be asked, which the caller treats like a failed
    // report.
    if (scsi == nullptr)
        return false;
    uint32_t generation = 0;
    ReportHostModes keyed(modes, generation);
    keyed.setIdentifier(GetAccessKey());
    if (keyed.execute(*scsi))
        return true;
    // The retry is a new command without an identifier, and its outcome alone decides the answer.
    ReportHostModes plain(modes, generation);
    return plain.execute(*scsi);
}

Core::CapabilityPtr numberClass(unsigned char number)
{
    // Each mode carries its number as the single value of a nested choice, which keeps name and
    // number paired.
    Core::CapabilityPtr numbers = closedTextChoice(ATTR_NAME_HOST_MODE_NUMBER);
    numbers->AddCapability(argumentValue(Core::AttributeValue(Common::toString(number)), false));
    return numbers;
}

Core::CapabilityPtr hostModeClass(Core::Device &device)
{
    Core::CapabilityPtr modes = closedTextArgument(ATTR_NAME_HOST_MODE);
    Common::map<unsigned char, Common::string> reported;
    // A failed or empty report leaves the argument without values. The empty test also guards the
    // begin() dereference below.
    if (!reportHostModes(device, reported) || reported.empty())
        return modes;
    // The map is ordered by number, so its first entry is the lowest mode: with 2 and 10 reported,
    // the name of 2 is flagged below. The flag compares names, so another number with the same
    // name would be flagged too.
    const Common::string lowest = reported.begin()->second;
    for (const auto &[number, name] : reported) {
        Core::CapabilityPtr mode = argumentValue(Core::AttributeValue(name), name == lowest);
        mode->AddCapability(numberClass(number));
        modes->AddCapability(mode);
    }
    return modes;
}

} // namespace

ReadStorageSystemInfo::ReadStorageSystemInfo() : Core::DeviceOperation(7)
{
}

Common::string ReadStorageSystemInfo::GetName()
{
    return OPERATION_READ_STORAGE_SYSTEM_INFO;
}

int ReadStorageSystemInfo::GetKind()
{
    return KIND_READ;
}

Core::OperationReturn ReadStorageSystemInfo::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result;
    AttributeWriter(system).text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    // The identify payload is lent to all later steps, so this command object must live until they
    // are done. Without a good reply, none of them runs.
    if (senseInChain(identify, system, result)) {
        publishCounts(system, identify.payload());
        readAfterIdentify(system, identify.payload(), result);
    }
    // A failed read leaves the box's counts and settings unread (the status stays OK, as published
    // always), which a write on the box plans from.
    UnreadValueMark::Record(system, UnreadValueMark::kStorageSystem, !result.IsSuccess());
    return result;
}

// Returns the controller tree alone unless the group has a first controller and the host-mode
// filter finds the device available. Only then are the host modes requested, so asking for the
// capability can itself send commands to the box.
Core::CapabilityPtr ReadStorageSystemInfo::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root = BuildArrayControllerCapability(device);
    if (FindControllerGroup(device).FirstController().get() == nullptr)
        return root;
    if (!FilterIsHostModeController().Evaluate(device).IsAvailable())
        return root;
    root->AddCapability(hostModeClass(*device));
    return root;
}

} // namespace Operations
