/*
 * Builds the list of storage systems by walking the remote controllers behind each local
 * controller and folding their paths into a map keyed by chassis serial number. Visit starts with
 * an empty map, CollectStorageSystems passes each local and remote pair to collectPath, and Visit
 * then hands the finished entries to the root. The map is the only state that the paths share: the
 * first path to a box creates its system, and later ones only add a record to it.
 */
#include "operations/discovery/DiscoverStorageSystem.h"

#include "operations/discovery/BusTypeNames.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/LibraryVersion.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/StorageSystemNames.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/switches/DiscoveryMask.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DevicePublisher.h"
#include "foundation/DebugLog.h"
#include "foundation/TextUtilities.h"
#include "schema/ModRoot.h"
#include "schema/StorageSystem.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/enumerators/HostBusAdapterIterator.h"
#include "transport/enumerators/RemoteArrayControllerIterator.h"

namespace Operations {

namespace {

constexpr uint8_t SCSI_BUS = 3;
constexpr uint8_t NO_ADDRESS = 255;
constexpr int PRODUCT_ID_LENGTH = 16;
// Both defaults serve twice: as the limits a path's facet is built with before its box has been
// asked, and in limitsOf in place of a limit that reads as zero.
constexpr unsigned short DEFAULT_MAX_LOGICAL_DRIVES = 32;
constexpr unsigned short DEFAULT_MAX_PHYSICAL_DRIVES = 128;

// The reply of a sense as the command left it; a payload that never reached the record's size
// reads as zeros.
template <class Trait>
typename Trait::PayloadType replyOf(SenseControllerCommand<Trait> &command)
{
    typename Trait::PayloadType reply{};
    if (command.payload().length() >= sizeof(reply))
        reply = *command.payload().get();
    return reply;
}

// The local controllers through which remote controllers are reached: adapters first, then array
// controllers, each in the library's order.
Common::list<void *> localControllerHandles()
{
    // The order decides which path to a box is met first, and that path supplies the system's bus
    // type, limits and product id.
    Common::list<void *> handles;
    HostBusAdapterIterator adapters;
    for (auto it = adapters.begin(); it != adapters.end(); ++it)
        handles.push_back(*it);
    ArrayControllerIterator controllers;
    for (auto it = controllers.begin(); it != controllers.end(); ++it)
        handles.push_back(*it);
    return handles;
}

bool isNamedByExternalBox(const Common::string &name)
{
    return name == ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL || name == ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF;
}

// Two box models report the product of the box behind them only in their external-box reply; a
// failed read keeps the name from the library's record.
Common::string externalBoxName(BMICDevice &bmic, const Common::string &name)
{
    SenseControllerCommand<SenseExternalBoxParametersTrait> command(0, 0);
    if (!command.execute(bmic))
        return name;
    // If the product found here has no known name, the result is empty and admittedName turns the
    // box away.
    const _EXTERNAL_BOX_PARAMETERS reply = replyOf(command);
    return getStorageSystemName(Common::string(reply.boxInquiryData.sProductID, PRODUCT_ID_LENGTH));
}

// True when the box answered; one that did not gets the default limits.
bool limitsOf(BMICDevice &bmic, unsigned short &maxLogical, unsigned short &maxPhysical)
{
    SenseControllerCommand<IdentifyControllerTrait> command(0, 0);
    // The result is kept rather than acted on, because the limits are filled in either way. Each
    // limit falls back alone: a reply with 64 logical and 0 physical drives gives 64 and 128.
    const bool identified = command.execute(bmic);
    const _IDENTIFY_CONTROLLER reply = replyOf(command);
    maxLogical = reply.wMaximumLogicalDevicesSupported;
    maxPhysical = reply.wMaximumPhysicalDevicesSupported;
    if (maxLogical == 0)
        maxLogical = DEFAULT_MAX_LOGICAL_DRIVES;
    if (maxPhysical == 0)
        maxPhysical = DEFAULT_MAX_PHYSICAL_DRIVES;
    return identified;
}

// The record of one path: which remote controller, reached through which local one, and how.
OstrelDeviceRecord pathRecord(void *local, void *remote, const OSTREL_REMOTE_DEVICE_INFO &info,
                              const ConcreteBMICDevice &bmic)
{
    OstrelDeviceRecord record;
    record.handle = remote;
    record.localHandle = local;
    // ReadPathState needs a facet it may change, and this one is const, so the probe runs on a
    // copy.
    ConcreteBMICDevice probe(bmic);
    DiscoverStorageSystem::ReadPathState(probe, record.preferred, record.slot);
    // The address counts only on this bus type: type 3 with address 2 gives port 2, while another
    // type gives 255 whatever its address. The record's name stays unset here; collectPath fills
    // it in from the subsystem reply.
    record.hbaPort = info.busType == SCSI_BUS ? info.address : NO_ADDRESS;
    record.busType = info.busType;
    return record;
}

// The storage-system name of the box on this path; empty for a box that is not discovered.
Common::string admittedName(BMICDevice &bmic, const Common::string &productId)
{
    Common::string name = getStorageSystemName(productId);
    // This replacement has to come before the test below, so that the discovery permission is
    // checked against the final name and not against the one that merely calls for a second read.
    if (isNamedByExternalBox(name))
        name = externalBoxName(bmic, name);
    if (name.empty() || !isStorageSystemNameDiscoveryAllowed(name))
        return Common::string();
    return name;
}

// Creates the system from its first path. The limits are read beforehand because the constructor
// takes them, and a box that did not answer is marked so that its default limits can be told from
// reported ones. The caller receives a raw pointer and must see to its ownership.
Schema::StorageSystem *newStorageSystem(BMICDevice &bmic, const OstrelDeviceRecord &record, const Common::string &key,
                                        const Common::string &productId, const OSTREL_REMOTE_DEVICE_INFO &info)
{
    unsigned short maxLogical = 0;
    unsigned short maxPhysical = 0;
    const bool identified = limitsOf(bmic, maxLogical, maxPhysical);
    auto *system =
        new Schema::StorageSystem(record, maxLogical, maxPhysical, key, productId, getBusTypeName(info.busType));
    if (!identified)
        system->markLimitsUnread();
    return system;
}

// Adds one path to the map. Either early return leaves the map as it was, so one unreadable path
// does not disturb the systems already found.
void collectPath(void *local, void *remote, const OSTREL_REMOTE_DEVICE_INFO &info, Schema::StorageSystemMap &systems)
{
    ConcreteBMICDevice bmic(remote, 1, DEFAULT_MAX_LOGICAL_DRIVES, DEFAULT_MAX_PHYSICAL_DRIVES);
    OstrelDeviceRecord record = pathRecord(local, remote, info, bmic);
    const Common::string productId(info.productId, PRODUCT_ID_LENGTH);
    const Common::string name = admittedName(bmic, productId);
    if (name.empty())
        return;

    // Without its subsystem information a path has no box to belong to: the serial number would
    // come from an empty reply and merge unrelated boxes.
    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem(0, 0);
    if (!subsystem.execute(bmic)) {
        Common::DebugLog::printf("Storage system path skipped: SENSE SUBSYSTEM INFORMATION failed (%s)",
                                 subsystem.getStatusName());
        return;
    }
    const _SUBSYSTEM_PARAMETERS reply = replyOf(subsystem);
    const Common::string key = Common::fromFixedField(reply.sChassisSerialNumber, sizeof(reply.sChassisSerialNumber));
    // The name is set before the record is handed over, whether to a known system or to a new one.
    record.name = Common::fromFixedField(reply.sControllerSerialNumber, sizeof(reply.sControllerSerialNumber));

    // A second path to the same serial number adds its record and nothing else, so two paths to
    // one box leave one entry with two records.
    Schema::StorageSystemMap::iterator known = systems.find(key);
    if (known != systems.end()) {
        known->second->AddDeviceRecord(record);
        return;
    }
    Schema::StorageSystem *system = newStorageSystem(bmic, record, key, productId, info);
    Core::AttributePublisher::PublishAttribute(*system, Core::Attribute(ATTR_NAME_STORAGE_SYSTEM_NAME, name));
    systems[key] = system;
}

} // namespace

DiscoverStorageSystem::DiscoverStorageSystem() : Core::DeviceOperation(7)
{
}

Common::string DiscoverStorageSystem::GetName()
{
    return OPERATION_DISCOVER_STORAGE_SYSTEMS;
}

int DiscoverStorageSystem::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverStorageSystem::Visit(Schema::ModRoot &root)
{
    // The map holds raw pointers. Each is wrapped in a DevicePtr once, in the loop below, and the
    // map is not used again afterwards.
    Schema::StorageSystemMap systems;
    CollectStorageSystems(systems);
    publishLibraryVersion(root);
    for (Schema::StorageSystemMap::iterator it = systems.begin(); it != systems.end(); ++it)
        Core::callPredicate(&root, Core::DevicePtr(it->second));
    return Core::OperationReturn();
}

void DiscoverStorageSystem::CollectStorageSystems(Schema::StorageSystemMap &systems)
{
    Common::list<void *> locals = localControllerHandles();
    for (Common::list<void *>::iterator local = locals.begin(); local != locals.end(); ++local) {
        // Each local controller gets its own walk, and getInfo is asked of the same iterator that
        // gave the handle.
        RemoteArrayControllerIterator remotes(*local);
        for (auto remote = remotes.begin(); remote != remotes.end(); ++remote)
            collectPath(*local, *remote, remotes.getInfo(*remote), systems);
    }
}

void DiscoverStorageSystem::ReadPathState(BMICDevice &bmic, uint8_t &pathFlag, uint8_t &slotControlFlag)
{
    SenseControllerCommand<SenseRedundantParameterTrait> command(0, 0);
    // The result is not consulted: a reply shorter than the record reads as zeros, which gives
    // path flag 1 and slot flag 0.
    command.execute(bmic);
    const _REDUNDANT_CONTROLLER_PARAMETERS reply = replyOf(command);
    slotControlFlag = reply.bSlotControlFlags & 0x01;
    const uint8_t mode = reply.bCurrentControllerMode;
    // The order of the tests matters when several bits are set. Mode 0x09 gives 1 through its 0x08
    // bit without a look at the status, mode 0x02 gives 1 only if status bit 0x04 is set, and mode
    // 0x20 matches no test and gives 0.
    if (mode == 0)
        pathFlag = 1;
    else if (mode & (0x08 | 0x10))
        pathFlag = 1;
    else if (mode & (0x01 | 0x02))
        pathFlag = (reply.bControllerStatus & 0x04) ? 1 : 0;
    else
        pathFlag = 0;
}

} // namespace Operations
