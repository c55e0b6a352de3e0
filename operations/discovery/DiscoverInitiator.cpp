/*
 * Gathers the host ports known to a storage system from several sources and creates one initiator
 * for each identifier found. Visit runs the sources in a fixed order, and each adds to one
 * Findings object, which keeps the order of first sight and, keyed by identifier, what else was
 * learned. A source that fails ends the run before createInitiators, the last step, so no partial
 * set of initiators appears. The access-control state and the numbered names are written to the
 * system on the way and stay even if a later source fails. This server's adapters are looked up in
 * the tree, so they must have been discovered before.
 */
#include "operations/discovery/DiscoverInitiator.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/AssociationSupport.h"
#include "operations/discovery/FilterIsHostModeController.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"
#include "operations/discovery/InitiatorAccess.h"
#include "operations/discovery/ProbeKey.h"
#include "operations/discovery/switches/AccessKey.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/GetLoggedInDevices.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/Initiator.h"
#include "schema/StorageSystem.h"
#include "transport/AclPageLayout.h"
#include "transport/KVZ2ReportACL.h"
#include "transport/ReportHostAttributes.h"
#include "transport/ReportHostModes.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace Operations {

namespace {

using Identifiers = std::vector<Common::string>;

constexpr uint8_t kSasFeatures = 0x20; // of bMoreControllerFlags
constexpr unsigned kBinaryIdentifier = 8;
constexpr unsigned kTextIdentifier = 16;
constexpr unsigned kConnectionName = 16;
// Target 0 comes first, and it is the one whose failure counts in readLoggedIn.
constexpr uint8_t kLoggedInTargets[] = {0, 1};

// What one perform learns of the initiators, source by source. The order is the order in which
// they are created.
struct Findings {
    // The other members are looked up with the identifiers listed here, so each source has to
    // spell an identifier the same way. An identifier that appears in a map or set but not here
    // gets no initiator.
    Identifiers order;
    std::map<Common::string, Common::string> connectionNames;
    std::set<Common::string> online;
    std::set<Common::string> local;
    std::map<Common::string, Common::string> hostModes;

    // Adds the identifiers not yet listed, also dropping repeats within the new ones: {A, B}
    // merged with {B, C, C} gives {A, B, C}. An identifier keeps the place its first source gave
    // it.
    void merge(const Identifiers &ids)
    {
        for (const Common::string &id : ids) {
            if (std::find(order.begin(), order.end(), id) == order.end())
                order.push_back(id);
        }
    }
};

// An identifier field: 8 bytes in hexadecimal, or the text of the whole field up to its first NUL.
Common::string identifierText(const unsigned char *field, bool hex)
{
    // The sources are matched by this text, so the form matters: a host read as hexadecimal from
    // one source and as plain text from another would count as two.
    if (hex)
        return Common::toHexString(field, kBinaryIdentifier, "");
    return Common::fromFixedField(field, kTextIdentifier);
}

Core::OperationReturn failure()
{
    return Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE);
}

Core::OperationReturn outcome(bool succeeded)
{
    return succeeded ? Core::OperationReturn() : failure();
}

class DiscoverInitiatorFilter : public Core::Filter, public Core::AttributePublisher {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // A box on which initiator discovery is not offered carries no access-control state.
        Unpublish(*device, ATTR_NAME_KVZ_STATE);
        // When the controller type does not fit, that filter's own answer, with its reason, is
        // passed on.
        Core::FilterReturn answer = FilterIsKVZ2Controller().Evaluate(device);
        if (!answer.IsAvailable())
            return answer;
        auto *system = dynamic_cast<Schema::StorageSystem *>(device.get());
        // The first device record speaks for the box. The emptiness test has to come before
        // begin() is dereferenced, and a device that is not a storage system counts as not
        // preferred.
        const bool preferred = system != nullptr && !system->GetDeviceRecords().empty() &&
                               system->GetDeviceRecords().begin()->preferred != 0;
        // An unpreferred first record and a box without configured logical drives give the same
        // reason.
        if (!preferred || !HasConfiguredLogicalDrives(*device))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
        return answer;
    }
};

// A box outside any tree has no controllers below it and no filter to ask.
bool offered(Core::Filter &&filter, const Core::DevicePtr &system)
{
    // The null test comes first, so the filter is not applied without a device.
    return system.get() != nullptr && filter.Apply(system).IsAvailable();
}

Common::string firstControllerBusType(const Core::DevicePtr &system)
{
    if (system.get() == nullptr)
        return "";
    // The first array controller found below the box stands for the whole box.
    Core::DeviceFinder finder(system);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DevicePtr controller = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (controller.get() == nullptr || !controller->HasAttribute(ATTR_NAME_BUS_TYPE))
        return "";
    return controller->GetAttribute(ATTR_NAME_BUS_TYPE);
}

// Sends one access-list report with the given key, which has to be set before the command runs.
// The generation number that the report asks for is dropped.
bool reportAcl(SCSIDevice &device, const Common::string &key, Common::list<AclEntry> &entries)
{
    uint32_t generation = 0;
    KVZ2ReportACL report(entries, generation);
    report.setIdentifier(key);
    return report.execute(device);
}

void keepEntries(Schema::StorageSystem &system, const Common::list<AclEntry> &entries, Findings &found)
{
    for (const AclEntry &entry : entries) {
        // Here the entry's own type picks the form of the identifier, not the box-wide choice that
        // the other sources are given.
        const Common::string id = identifierText(entry.identifier, entry.identifierType == kTransportIdentifier);
        found.order.push_back(id);
        // An entry granted everything is kept as one pair with the special number, and its LUN
        // list is not read. One that lists LUNs 2 and 5 gives the pairs (2, id) and (5, id); an
        // entry with no LUNs gives no pair but still an initiator.
        if (entry.allGranted) {
            system.AddNumberedName({kEveryLogicalDrive, id});
            continue;
        }
        for (unsigned short number : entry.luns)
            system.AddNumberedName({number, id});
    }
}

// Publishes whether the box guards its access list and keeps the list. False when the list could
// be read with neither the access key nor the empty key.
bool readAccessControl(Schema::StorageSystem &system, Findings &found)
{
    // Cleared before the early returns, so pairs from an earlier discovery never outlive this one.
    system.ClearNumberedNames();
    // A box without logical drives is not asked: that is a success, with no state published.
    if (!system.HasAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT) ||
        system.GetAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT) == "0")
        return true;
    AttributeWriter writer(system);
    const Common::string accessKey = GetAccessKey();
    Common::list<AclEntry> entries;
    // A box that answers the probe key is published as disabled, and the entries it returned are
    // not kept: neither pairs nor initiators come from them.
    if (reportAcl(system, ProbeKeyBeside(accessKey), entries)) {
        writer.text(ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_DISABLED);
        return true;
    }
    // Written before the list is read, so the state stays published even when both reads below
    // fail and end the discovery.
    writer.text(ATTR_NAME_KVZ_STATE, ATTR_VALUE_KVZ_STATE_ENABLED);
    // The second report is sent just when the first was refused.
    if (!reportAcl(system, accessKey, entries) && !reportAcl(system, "", entries))
        return false;
    keepEntries(system, entries, found);
    return true;
}

// The connection names the box keeps; the count is cut to the entries the reply holds.
bool readServerNames(Schema::StorageSystem &system, bool hex, Findings &found)
{
    SenseControllerCommand<ReadServerNameTrait> read(0, 0);
    if (!read.execute(system))
        return false;
    const ServerNameBuffer &buffer = *read.payload();
    const unsigned count = std::min<unsigned>(buffer.wEntryCount, maxServerNameEntries);
    Identifiers ids;
    for (unsigned i = 0; i < count; ++i) {
        const ServerNameEntry &entry = buffer.entries[i];
        const Common::string id = identifierText(entry.bIdentifier, hex);
        // If the box lists an identifier twice, the later name replaces the earlier one, while the
        // identifier keeps its first place in the order.
        found.connectionNames[id] = Common::fromFixedField(entry.sName, kConnectionName);
        ids.push_back(id);
    }
    found.merge(ids);
    return true;
}

// The hosts logged in to the box's two targets; only the first target's list is required.
bool readLoggedIn(Schema::StorageSystem &system, bool hex, Findings &found)
{
    Identifiers ids;
    for (uint8_t target : kLoggedInTargets) {
        GetLoggedInDevices command(target);
        if (!command.execute(system)) {
            // A refusal by target 1 is passed over, and the hosts already read from target 0 are
            // kept.
            if (target == 0)
                return false;
            continue;
        }
        for (uint32_t i = 0; i < command.entryCount(); ++i) {
            const Common::string id = identifierText(command.entry(i), hex);
            // This set alone decides the online status; hosts known from other sources but not
            // logged in end up offline.
            found.online.insert(id);
            ids.push_back(id);
        }
    }
    found.merge(ids);
    return true;
}

// Picks the adapter's identifiers that fit the box's bus. On Fibre Channel that is the port name;
// on SCSI it is the SAS addresses or, without them, the access id. Other buses, and adapters
// lacking the fitting attribute, add nothing.
void addAdapterIdentifiers(Core::Device &adapter, const Common::string &busType, Identifiers &ids)
{
    if (busType == ATTR_VALUE_BUS_TYPE_FIBRE && adapter.HasAttribute(ATTR_NAME_WWN_PORT)) {
        ids.push_back(adapter.GetAttribute(ATTR_NAME_WWN_PORT));
        return;
    }
    if (busType != ATTR_VALUE_BUS_TYPE_SCSI)
        return;
    if (adapter.HasAttribute(ATTR_NAME_SAS_ADDRESS)) {
        // Each address counts as a host port of its own, so an adapter with two SAS addresses
        // gives two local identifiers.
        for (const Core::AttributeValue &address : adapter.GetAttributeValue(ATTR_NAME_SAS_ADDRESS).asList())
            ids.push_back(address.toString());
        return;
    }
    if (adapter.HasAttribute(ATTR_NAME_ACCESS_ID))
        ids.push_back(adapter.GetAttribute(ATTR_NAME_ACCESS_ID));
}

// This server's own adapters, found from the module root above the box.
void findLocalAdapters(Schema::StorageSystem &system, const Common::string &busType, Findings &found)
{
    // A box without a parent or without a module root above it is no failure: no identifier is
    // then marked as local.
    Core::DevicePtr parent = system.GetParent();
    if (parent.get() == nullptr)
        return;
    Core::DeviceFinder rootFinder(parent);
    rootFinder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_MOD_ROOT));
    Core::DevicePtr root = rootFinder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
    if (root.get() == nullptr)
        return;
    Core::DeviceFinder adapterFinder(root);
    adapterFinder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_HBA));
    Core::DeviceList adapters;
    adapterFinder.FindAll(adapters, Core::DeviceFinder::SCOPE_DESCENDANTS);
    Identifiers ids;
    for (const Core::DevicePtr &adapter : adapters)
        addAdapterIdentifiers(*adapter, busType, ids);
    // The set takes the identifiers that the box has already named as well, so a host from the
    // access list can still turn out to be this server; merge adds just those that are new.
    found.local.insert(ids.begin(), ids.end());
    found.merge(ids);
}

// Asks for the mode names first and, if that is refused, does not ask for the hosts. Both reports
// carry the same key and share the generation variable.
bool reportModesAndAttributes(SCSIDevice &device, const Common::string &key,
                              Common::map<unsigned char, Common::string> &modes,
                              Common::list<HostAttributeEntry> &hosts)
{
    uint32_t generation = 0;
    ReportHostModes reportModes(modes, generation);
    reportModes.setIdentifier(key);
    if (!reportModes.execute(device))
        return false;
    ReportHostAttributes reportHosts(hosts, generation);
    reportHosts.setIdentifier(key);
    return reportHosts.execute(device);
}

// The host mode of each host that the box keeps attributes for. With the access key, the host
// modes alone decide the outcome; refused, both reports with the empty key must succeed.
bool readHostModes(Schema::StorageSystem &system, Findings &found)
{
    Common::map<unsigned char, Common::string> modes;
    Common::list<HostAttributeEntry> hosts;
    const Common::string accessKey = GetAccessKey();
    uint32_t generation = 0;
    ReportHostModes keyed(modes, generation);
    keyed.setIdentifier(accessKey);
    if (keyed.execute(system)) {
        ReportHostAttributes keyedHosts(hosts, generation);
        keyedHosts.setIdentifier(accessKey);
        // The result is not looked at: if this report brings no hosts, the function still succeeds
        // and simply adds no identifiers.
        keyedHosts.execute(system);
    } else if (!reportModesAndAttributes(system, "", modes, hosts)) {
        return false;
    }
    Identifiers ids;
    const unsigned char zero[kBinaryIdentifier] = {};
    for (const HostAttributeEntry &host : hosts) {
        // An entry of eight zero bytes names no host. Its text would be sixteen zeros and not
        // empty, so without this test it would become an initiator.
        if (std::equal(std::begin(host.hostIdentifier), std::end(host.hostIdentifier), zero))
            continue;
        const Common::string id = identifierText(host.hostIdentifier, true);
        const auto mode = modes.find(host.attribute);
        // A mode number missing from the reported table is kept as empty text, which
        // createInitiators turns into the default mode.
        found.hostModes[id] = mode == modes.end() ? Common::string() : mode->second;
        ids.push_back(id);
    }
    found.merge(ids);
    return true;
}

// Turns the findings into devices, in the order of the identifiers. Each lookup may miss: no name
// gives an empty one, no match among the local adapters gives remote, and no login gives offline.
void createInitiators(Schema::StorageSystem &system, const Findings &found, bool hostModes)
{
    for (const Common::string &id : found.order) {
        if (id.empty())
            return;
        Core::DevicePtr initiator(new Schema::Initiator(id));
        AttributeWriter writer(*initiator);
        const auto name = found.connectionNames.find(id);
        // Published even when empty: the box keeps no name for it.
        Core::AttributePublisher::Publish(
            *initiator, Core::Attribute(ATTR_NAME_CONNECTION_NAME,
                                        name == found.connectionNames.end() ? Common::string() : name->second));
        writer.text(ATTR_NAME_LOCATION,
                    found.local.count(id) != 0 ? ATTR_VALUE_LOCATION_LOCAL : ATTR_VALUE_LOCATION_REMOTE);
        writer.text(ATTR_NAME_STATUS,
                    found.online.count(id) != 0 ? ATTR_VALUE_STATUS_ONLINE : ATTR_VALUE_STATUS_OFFLINE);
        // Without host modes the attribute is left out altogether, so it differs from a box that
        // has them and reports the default.
        if (hostModes) {
            const auto mode = found.hostModes.find(id);
            // Two cases end in the default: the box keeps no attributes for the host, or its mode
            // number had no name.
            const bool named = mode != found.hostModes.end() && !mode->second.empty();
            writer.text(ATTR_NAME_HOST_MODE, named ? mode->second : Common::string(ATTR_VALUE_HOST_MODE_DEFAULT));
        }
        system.AddChildDevice(initiator);
    }
}

} // namespace

DiscoverInitiator::DiscoverInitiator() : Core::DeviceOperation(7)
{
}

Common::string DiscoverInitiator::GetName()
{
    return OPERATION_DISCOVER_INITIATORS;
}

int DiscoverInitiator::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverInitiator::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverInitiatorFilter());
}

Core::OperationReturn DiscoverInitiator::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result;
    // Removed before the first command, so a run that fails early leaves no state from a previous
    // discovery.
    AttributeWriter(system).remove(ATTR_NAME_KVZ_STATE);
    const Core::DevicePtr self = system.GetSharedThis();
    const Common::string busType = firstControllerBusType(self);
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    // The identification has to succeed, since the form of the identifiers depends on its flags;
    // on failure its result is handed back as it is.
    if (!runBmicCommand(identify, &system, result) || !result.IsSuccess())
        return result;
    // With SAS features or a Fibre Channel bus, identifiers are 8 binary bytes shown as 16
    // hexadecimal digits; otherwise they are text of up to 16 characters.
    const bool hex =
        (identify.payload()->bMoreControllerFlags & kSasFeatures) != 0 || busType == ATTR_VALUE_BUS_TYPE_FIBRE;
    // Lives for this one call, so nothing learned about one box reaches the next.
    Findings found;
    // Where access control is not offered, the step is skipped and the successful result of the
    // identification stands.
    if (offered(FilterIsKVZ2Controller(), self))
        result = outcome(readAccessControl(system, found));
    if (!result.IsSuccess())
        return result;
    // The logins are not asked for when the connection names could not be read.
    result = outcome(readServerNames(system, hex, found) && readLoggedIn(system, hex, found));
    if (!result.IsSuccess())
        return result;
    findLocalAdapters(system, busType, found);
    // Asked once and used twice, so the modes are read and published under the same answer.
    const bool hostModes = offered(FilterIsHostModeController(), self);
    if (hostModes)
        result = outcome(readHostModes(system, found));
    if (!result.IsSuccess())
        return result;
    createInitiators(system, found, hostModes);
    return result;
}

} // namespace Operations
