/*
 * Reads one array controller through a chain of sense commands and publishes the replies as
 * attributes. The visit resets the state, derives the firmware family from the controller's name,
 * and sends IDENTIFY CONTROLLER, whose reply is handed on to the later groups. One operation
 * result runs through the chain and stops it at the first failure. The configuration version and
 * access id checks send their commands outside that chain: they can mark the controller failed
 * without failing the operation.
 */
#include "operations/discovery/ReadArrayControllerInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/discovery/BuildArrayControllerCapability.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/discovery/ControllerParameterAttributes.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/switches/BusRescanSwitch.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Filter.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/StorageSystem.h"
#include "transport/ConcreteBMICDevice.h"

namespace Operations {

namespace {

// A controller that is no longer present is not read; one in any other state, failed or not,
// still is.
class ReadArrayControllerInfoFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        if (device->HasAttributeValue(ATTR_NAME_CONTROLLER_STATE, ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

bool hasName(const Schema::ArrayController &controller, const char *name)
{
    return controller.HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, name);
}

bool isLocated(const Schema::ArrayController &controller, const char *location)
{
    return controller.HasAttributeValue(ATTR_NAME_LOCATION, location);
}

// Sends a sense command of the chain while the result is still a success; true when its reply
// may be read.
template <class Command>
bool senseInChain(Command &command, Schema::ArrayController &controller, Core::OperationReturn &result)
{
    // Once the shared result holds a failure nothing more is sent, so callers can list their
    // commands one after another without testing for errors in between.
    if (!result.IsSuccess())
        return false;
    return runBmicCommand(command, &controller, result) && result.IsSuccess();
}

// Must run after the visit has removed the old state, or these marks would be wiped. No sense
// command has gone out yet, so the firmware version compared is the one the controller already
// carries.
void markKnownStates(Schema::ArrayController &controller)
{
    const bool needsUpgrade = hasName(controller, ATTR_VALUE_CONTROLLER_NAME_QUORREL) ||
                              hasName(controller, ATTR_VALUE_CONTROLLER_NAME_VORLU) ||
                              hasName(controller, ATTR_VALUE_CONTROLLER_NAME_YARVO_T);
    if (needsUpgrade && controller.HasAttributeValue(ATTR_NAME_FIRMWARE_VERSION, "2.04"))
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_VANDREL_204_FIRMWARE_NEEDS_UPGRADE);
    if (hasName(controller, ATTR_VALUE_CONTROLLER_NAME_GENERIC))
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_RECOGNIZED);
}

// The groups that follow the identify reply once the configuration version check has passed.
void readAttributeGroups(Schema::ArrayController &controller, const ReadArrayControllerInfo::IdentifyReply &identify,
                         const Common::string &family, Core::OperationReturn &result)
{
    // Needs no command of its own: the identify reply already holds what it publishes.
    ReadArrayControllerInfo::publishControllerConfiguration(controller, identify);

    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem(0, 0);
    if (senseInChain(subsystem, controller, result))
        ReadArrayControllerInfo::publishSubsystemInformation(controller, subsystem.payload());
    // The location picks the groups: a remote controller is asked for redundancy, a local one for
    // parameters, surface analysis and MNP status. One that is neither gets just the subsystem and
    // cache groups.
    if (isLocated(controller, ATTR_VALUE_LOCATION_REMOTE)) {
        SenseControllerCommand<SenseRedundantParameterTrait> redundancy(0, 0);
        if (senseInChain(redundancy, controller, result))
            ReadArrayControllerInfo::publishRedundancy(controller, redundancy.payload());
    }
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> cache(0, 0);
    if (senseInChain(cache, controller, result))
        ReadArrayControllerInfo::publishCacheStatus(controller, cache.payload(), identify);
    if (!isLocated(controller, ATTR_VALUE_LOCATION_LOCAL))
        return;
    SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
    if (senseInChain(parameters, controller, result))
        publishControllerParameters(controller, identify, parameters.payload(), Common::string());
    SenseControllerCommand<SenseSurfaceStatusTrait> surface(0, 0);
    if (senseInChain(surface, controller, result))
        publishSurfaceAnalysis(controller, identify, surface.payload());
    // For this family the chain ends here and the MNP status command is not sent.
    if (family == ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK)
        return;
    SenseControllerCommand<SenseMNPStatusTrait> mnp(0, 0);
    if (senseInChain(mnp, controller, result))
        publishMNPDelayAndVOD(controller, identify, mnp.payload());
}

// Everything that follows a successful IDENTIFY CONTROLLER.
void readIdentifiedController(Schema::ArrayController &controller, const Common::string &family,
                              Core::OperationReturn &result)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!senseInChain(identify, controller, result))
        return;
    // Marks the state but leaves the result a success, so the remaining groups are still read and
    // published.
    if ((identify.payload()->dwEvenMoreControllerFlags & 0x100U) != 0)
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_QVN_MODE);
    ReadArrayControllerInfo::publishDisabledConfigStatus(controller, identify.payload());
    // The version check gates the attribute groups: when a drive's configuration is too new, none
    // of them is published in this read.
    if (ReadArrayControllerInfo::checkConfigModVersion(controller, ConfiguredLogicalDriveCount(identify.payload())))
        readAttributeGroups(controller, identify.payload(), family, result);
    // Runs whether or not the groups were read or succeeded; what counts is the mark it may leave,
    // so its return value is dropped.
    ReadArrayControllerInfo::checkAccessIds(controller);
}

} // namespace

ReadArrayControllerInfo::ReadArrayControllerInfo() : Core::DeviceOperation(7)
{
}

Common::string ReadArrayControllerInfo::GetName()
{
    return OPERATION_READ_ARRAY_CONTROLLER_INFO;
}

int ReadArrayControllerInfo::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadArrayControllerInfo::pFilterImpl() const
{
    return Core::FilterPtr(new ReadArrayControllerInfoFilter());
}

// The controller found from the device is tested, not the device itself. Finding none, or one of
// another type such as a storage system, yields an empty capability object and not a null pointer.
Core::CapabilityPtr ReadArrayControllerInfo::GetCapability(Core::DevicePtr device)
{
    Core::DevicePtr controlling = Schema::FindController(device);
    if (controlling.get() != nullptr &&
        controlling->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return BuildArrayControllerCapability(controlling);
    return Core::CapabilityPtr(new Core::Capability());
}

Core::OperationReturn ReadArrayControllerInfo::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result;
    // The rescan comes before the first command, so the whole read sees the bus as it is
    // afterwards.
    if (IsBusRescanEnabled()) {
        SCSIDevice &scsi = controller;
        scsi.rescan();
    }
    AttributeWriter writer(controller);
    // Status and state are reset before any check runs, because the checks below only add failures
    // and never clear one.
    writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    writer.remove(ATTR_NAME_CONTROLLER_STATE);
    const Common::string family = getControllerFirmwareFamily(controller.GetAttribute(ATTR_NAME_CONTROLLER_NAME));
    writer.privateValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, Common::Any(family));
    markKnownStates(controller);

    // The generic controller's family is unknown: nothing is asked of it.
    if (family != ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN)
        readIdentifiedController(controller, family, result);
    // Set after all other marks, so a communication error replaces a reason found earlier in the
    // same read.
    if (!result.IsSuccess())
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_COMMUNICATION_ERROR);
    // A failed read leaves the controller's counts and limits unread, which a write plans from.
    UnreadValueMark::Record(controller, UnreadValueMark::kController, !result.IsSuccess());
    return result;
}

// Walks the logical drive numbers from 0 and compares each configured drive's major version with
// the highest one supported. A configured count of 0 sends no command and passes.
bool ReadArrayControllerInfo::checkConfigModVersion(Schema::ArrayController &controller, unsigned short configuredCount)
{
    // The limit itself is still supported: version 11 passes with alignment enabled (limit 11) and
    // fails without it (limit 10).
    const unsigned int threshold = CapabilityMask::IsLDAlignmentEnabled() ? 11 : 10;
    bool supported = true;
    unsigned int seen = 0;
    const unsigned int maximum = controller.getMaxLogicalDrives();
    // Drive numbers may have gaps, so the loop counts drives found, not numbers tried: with drives
    // 0 and 5 and a count of 2 it stops after number 5. The maximum ends it when fewer drives
    // answer than were counted.
    for (unsigned int number = 0; number < maximum && seen < configuredCount; ++number) {
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(static_cast<uint16_t>(number), 0,
                                                                                    0);
        // A failed command is treated like an unused number and leaves the operation's result
        // alone. The order matters too: the payload is looked at only after the command succeeded.
        if (!configuration.execute(controller) || configuration.payload()->wAssignedDrives == 0)
            continue;
        ++seen;
        if (configuration.payload()->bConfigModMajorVer > threshold)
            supported = false;
    }
    if (!supported)
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_NEED_UPDATED_STORAGEMOD_VERSION);
    return supported;
}

// Asks each path of the owning storage system for its controller parameters, stopping at the first
// one without an access id. Cases that have no paths to check return true.
bool ReadArrayControllerInfo::checkAccessIds(Schema::ArrayController &controller)
{
    if (controller.SupportsSASFeatures() || !controller.HasAttributeValue(ATTR_NAME_BUS_TYPE, ATTR_VALUE_BUS_TYPE_SCSI))
        return true;
    // Such a controller belongs to a storage system; one found elsewhere has no paths to check.
    Core::DevicePtr above = Schema::FindController(controller.GetParent());
    Schema::StorageSystem *system = dynamic_cast<Schema::StorageSystem *>(above.get());
    if (system == nullptr)
        return true;
    bool answer = true;
    for (const OstrelDeviceRecord &path : system->GetDeviceRecords()) {
        if (!answer)
            break;
        // The command has to go through the path's own handle, not through the controller being
        // visited, so a temporary device facet is built for each path.
        ConcreteBMICDevice pathFacet(path.handle, 0, 32, 128);
        SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
        // A path that does not answer leaves the verdict unchanged: silence is not taken for a
        // missing access id. An id counts as missing when its first byte is 0.
        if (parameters.execute(pathFacet))
            answer = parameters.payload()->sAccessID[0] != 0;
    }
    if (!answer)
        controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_HBA_HAS_NO_ACCESS_ID);
    return answer;
}

} // namespace Operations
