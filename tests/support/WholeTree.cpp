/*
 * Flattens the device tree into a map of text, so that two trees can be compared entry by entry.
 * The public attributes come first, from the sweep's own snapshot; a recursive walk from the same
 * root then adds private attributes, operations, associations and the state that particular device
 * types hold in members. Both walks build a key from the path of unique ids, a space and a name,
 * so a device's entries share one prefix. The helpers write into the one snapshot passed down by
 * reference.
 */
#include "tests/support/WholeTree.h"

#include "core/Capability.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceOperation.h"
#include "core/VisitorDebugXML.h"
#include "core/Vocabulary.h"
#include "foundation/OutputStreamToBuffer.h"
#include "schema/Array.h"
#include "schema/DriveCage.h"
#include "schema/StorageSystem.h"
#include "transport/ConcreteBMICDevice.h"

#include <cstdio>
#include <set>

namespace sweep {

namespace {

// Lists the set bits in ascending order, so equal maps give equal text: bits 0, 1 and 5 give "[0 1
// 5]", and a map with none set gives "[]".
std::string positions(const DriveMap &map)
{
    std::string text;
    for (uint32_t bit = 0; bit < map.BitCount(); ++bit) {
        if (map.IsSet(bit))
            text += (text.empty() ? "" : " ") + std::to_string(bit);
    }
    return "[" + text + "]";
}

// The visitor writes into the shared buffer, which is kept here so that its text can be read back
// afterwards.
std::string capabilityText(Core::Capability &capability)
{
    Common::shared_ptr<Common::OutputStreamToBuffer> buffer(new Common::OutputStreamToBuffer());
    Core::VisitorDebugXML(buffer).WriteElement(&capability);
    return buffer->text().c_str();
}

// The names are joined in the order the device offers them, so a changed order counts as a
// difference. An operation without a capability still appears in that list but gets no entry of
// its own.
void takeOperations(Core::Device &device, const std::string &at, Snapshot &snapshot)
{
    const Core::DevicePtr self = device.GetSharedThis();
    std::string names;
    for (auto it = device.BeginOperations(); it != device.EndOperations(); ++it) {
        const std::string name = (*it)->OperationName().c_str();
        names += name + " ";
        const Core::CapabilityPtr capability = (*it)->GetCapability(self);
        if (capability.get() != nullptr)
            snapshot[at + " operation:" + name] = capabilityText(*capability);
    }
    snapshot[at + " operations"] = names;
    for (auto it = device.BeginUnavailableOperations(); it != device.EndUnavailableOperations(); ++it)
        snapshot[at + " unavailable:" + (*it)->GetAttribute(ATTR_NAME_OPERATION_NAME).c_str()] =
            (*it)->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

// The set sorts the ids and drops repeats, so the order in which members were associated does not
// show. An association without members still leaves an entry, with empty text.
void takeAssociations(Core::Device &device, const std::string &at, Snapshot &snapshot)
{
    for (auto it = device.BeginAssociations(); it != device.EndAssociations(); ++it) {
        std::set<std::string> ids;
        for (auto member = (*it)->BeginDevices(); member != (*it)->EndDevices(); ++member)
            ids.insert((*member)->GetUniqueId().c_str());
        std::string members;
        for (const std::string &id : ids)
            members += id + " ";
        snapshot[at + " association:" + (*it)->GetName().c_str()] = members;
    }
}

// Learnt sizes of 0 are left out: a look-up of a size never learnt leaves one behind.
void takeFacet(Core::Device &device, const std::string &at, Snapshot &snapshot)
{
    // A device without this facet adds no facet entries at all, so gaining or losing the facet
    // shows as "(absent)" in differences().
    auto *bmic = dynamic_cast<ConcreteBMICDevice *>(&device);
    if (bmic == nullptr)
        return;
    snapshot[at + " facet:limits"] =
        std::to_string(bmic->getMaxLogicalDrives()) + "/" + std::to_string(bmic->getMaxPhysicalDrives());
    std::string sizes;
    for (const auto &[opcode, size] : bmic->learntTransferSizes()) {
        // The longest entry, a two-digit opcode with a ten-digit size, fits easily in 32 bytes.
        // Opcode 0x15 with size 512 gives "0x15:512 ".
        char entry[32];
        std::snprintf(entry, sizeof entry, "0x%02X:%u ", opcode, size);
        sizes += size == 0 ? "" : entry;
    }
    snapshot[at + " facet:learntSizes"] = sizes;
}

// Each map has its own entry, so a difference names the map that changed. Of the logical drive
// records only the number is compared, not their contents.
void takeArray(Schema::Array &array, const std::string &at, Snapshot &snapshot)
{
    snapshot[at + " map:logicalDrives"] = positions(array.GetLogicalDrives());
    snapshot[at + " map:dataDrives"] = positions(array.GetDataDrives());
    snapshot[at + " map:transientDataDrives"] = positions(array.GetTransientDataDrives());
    snapshot[at + " map:spareDrives"] = positions(array.GetSpareDrives());
    snapshot[at + " map:activeSpares"] = positions(array.GetActiveSpares());
    snapshot[at + " map:failedDrives"] = positions(array.GetFailedDrives());
    snapshot[at + " map:records"] = std::to_string(array.GetLogicalDriveRecords().size());
}

void takeStorageSystem(Schema::StorageSystem &system, const std::string &at, Snapshot &snapshot)
{
    std::string paths;
    // A preferred path is marked with an asterisk, as in "name* slot 1 port 2; ". The paths keep
    // the order of the records, so a reordering is a difference.
    for (const OstrelDeviceRecord &record : system.GetDeviceRecords())
        paths += std::string(record.name.c_str()) + (record.preferred != 0 ? "*" : "") + " slot " +
                 std::to_string(record.slot) + " port " + std::to_string(record.hbaPort) + "; ";
    snapshot[at + " system:paths"] = paths;
    snapshot[at + " system:product"] = std::string(system.GetProductId().c_str()) + " " + system.GetBusType().c_str();
    snapshot[at + " system:redundancy"] =
        std::to_string(system.GetRedundancyFlag()) + " " + positions(system.GetRedundancyMap());
    std::string names;
    for (const auto &name : system.GetNumberedNames())
        names += std::to_string(name.first) + "=" + name.second.c_str() + " ";
    snapshot[at + " system:numberedNames"] = names;
}

// The checks are independent rather than alternatives: a device that has a BMIC facet and is also
// a storage system gets both sets of entries.
void takeKept(Core::Device &device, const std::string &at, Snapshot &snapshot)
{
    takeFacet(device, at, snapshot);
    if (auto *array = dynamic_cast<Schema::Array *>(&device))
        takeArray(*array, at, snapshot);
    if (auto *system = dynamic_cast<Schema::StorageSystem *>(&device))
        takeStorageSystem(*system, at, snapshot);
    if (auto *cage = dynamic_cast<Schema::DriveCage *>(&device))
        snapshot[at + " map:cageDrives"] = positions(cage->GetDriveMap());
}

// The path must be built exactly as take() builds it, or the two walks' keys for one device would
// part. The kind before the colon, such as "private:", keeps an entry from replacing a public
// attribute of the same name. Since keys carry ids and not positions, the order of the children
// has no effect.
void takeWhole(const Core::DevicePtr &device, const std::string &path, Snapshot &snapshot)
{
    const std::string at = path + "/" + device->GetUniqueId().c_str();
    for (auto it = device->BeginPrivateAttributes(); it != device->EndPrivateAttributes(); ++it)
        snapshot[at + " private:" + it->first.c_str()] = it->second.toString().c_str();
    takeOperations(*device, at, snapshot);
    takeAssociations(*device, at, snapshot);
    takeKept(*device, at, snapshot);
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child)
        takeWhole(*child, at, snapshot);
}

} // namespace

// The public attributes are taken before the walk looks up operations, because that look-up may
// send reads. The root starts with an empty path, as in snapshot().
Snapshot wholeTree()
{
    Snapshot whole = snapshot();
    takeWhole(Core::DeviceFactory().GetRoot(), "", whole);
    return whole;
}

} // namespace sweep
