/*
 * Presents a storage system that may be reached over several paths, one record for each, as a
 * single device. The records are kept sorted so that the first is the path in use, and its handle
 * is copied into the BMIC, QAVN and SCSI bases. Code that changes the records therefore has to
 * reset the handles too, through SortDeviceRecords or SetHandles. Re-enumeration collects the
 * systems afresh, takes over the one with this chassis serial number and then runs the discovery,
 * under one lock. The chassis serial number, held as an attribute, is what identifies the box.
 */
#include "schema/StorageSystem.h"

#include "core/DeviceFinder.h"
#include "core/OrderedLockGuard.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystemCollector.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

#include <cstdint>

namespace Schema {

namespace {

constexpr unsigned char kStorageSystemOption = 1;
constexpr unsigned char kScsiBus = 3;
constexpr uint32_t kScsiBusTransferLimit = 500000;

// A preferred path first; then the smaller slot, port and local handle.
bool comesFirst(const OstrelDeviceRecord &a, const OstrelDeviceRecord &b)
{
    // Testing against zero makes nonzero values equal here. A preferred path in slot 1 comes
    // before a path in slot 0 that is not preferred.
    if ((a.preferred != 0) != (b.preferred != 0))
        return a.preferred != 0;
    if (a.slot != b.slot)
        return a.slot < b.slot;
    if (a.hbaPort != b.hbaPort)
        return a.hbaPort < b.hbaPort;
    // Compared as integers because < on pointers to unrelated objects has no specified order in
    // C++. Equal records give false, as a sort predicate must.
    return reinterpret_cast<std::uintptr_t>(a.localHandle) < reinterpret_cast<std::uintptr_t>(b.localHandle);
}

Common::string chassisSerialNumberOf(Core::Device &device)
{
    return device.GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER);
}

} // namespace

StorageSystem::StorageSystem(const OstrelDeviceRecord &record, const unsigned short &maxLogicalDrives,
                             const unsigned short &maxPhysicalDrives, const Common::string &chassisSerialNumber,
                             const Common::string &productId, const Common::string &busType)
    : ConcreteBMICDevice(record.handle, kStorageSystemOption, maxLogicalDrives, maxPhysicalDrives),
      ConcreteQAVNDevice(record.handle),
      ConcreteSCSIDevice(record.handle),
      productId_(productId),
      busType_(busType),
      redundancyFlag_(0)
{
    SetShareLock(false);
    // Makes the record the first entry of records_, which getMaxTransferLength and later sorts
    // rely on.
    AddDeviceRecord(record);
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM));
    SetAttribute(Core::Attribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER, chassisSerialNumber));
}

StorageSystem::StorageSystem(const StorageSystem &other)
    : CloneableInherit(other),
      ConcreteBMICDevice(other),
      ConcreteQAVNDevice(other),
      ConcreteSCSIDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      numberedNames_(other.numberedNames_),
      records_(other.records_),
      productId_(other.productId_),
      busType_(other.busType_),
      redundancyFlag_(other.redundancyFlag_),
      redundancyMap_(other.redundancyMap_)
{
}

StorageSystem::~StorageSystem() = default;

void StorageSystem::AddDeviceRecord(const OstrelDeviceRecord &record)
{
    records_.push_back(record);
    // The new record may sort to the front, in which case the handles move to its path at once.
    SortDeviceRecords();
}

void StorageSystem::ClearDeviceRecords()
{
    records_.clear();
    // Without a record there is no path, so the bases must not keep a handle from one that is
    // gone.
    SetHandles(nullptr);
}

void StorageSystem::SetRedundancy(const unsigned char &flag, const RedundancyMap &map)
{
    redundancyFlag_ = flag;
    redundancyMap_ = map;
}

void StorageSystem::AddNumberedName(const NumberedName &name)
{
    numberedNames_.push_back(name);
}

void StorageSystem::ClearNumberedNames()
{
    numberedNames_.clear();
}

Core::OperationReturn StorageSystem::RefreshDeviceRecords()
{
    StorageSystemMap collected;
    StorageSystemCollector collect = GetStorageSystemCollector();
    // With no collector installed the map stays empty, and the box is treated below as not found.
    if (collect != nullptr)
        collect(collected);
    // Taken before the loop, so the key compared against stays the same whatever UpdateFrom does.
    const Common::string mine = chassisSerialNumberOf(*this);
    bool found = false;
    for (StorageSystemMap::iterator entry = collected.begin(); entry != collected.end(); ++entry) {
        // Every collected system is destroyed with this pointer, matched or not.
        Core::DevicePtr system(entry->second);
        if (entry->first == mine) {
            found = true;
            // Copies what it needs, since the collected system may go away at the end of this pass
            // through the loop.
            UpdateFrom(system);
        }
    }
    // A box that has disappeared loses its records and handles, yet the result is still success,
    // so Reenumerate goes on to the discovery.
    if (!found)
        ClearDeviceRecords();
    return Core::OperationReturn(ATTR_VALUE_STATUS_SUCCESS);
}

bool StorageSystem::IsSameDevice(Core::Device *other)
{
    // The type is not checked: a device of another type with the same chassis serial number
    // matches too. One that does not publish the attribute never does, even if this system's own
    // number is empty.
    return other != nullptr && other->HasAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER) &&
           chassisSerialNumberOf(*other) == chassisSerialNumberOf(*this);
}

Core::OperationReturnList StorageSystem::Reenumerate(const ReenumeratePredicate &predicate)
{
    // Held until the function returns, so the change of records and handles and the discovery that
    // uses them are covered by the same lock.
    Core::OrderedLockGuard guard(*this);
    PublishBeforeReenumerate();
    // Has to precede ReenumerateImpl, so that the discovery runs over the path just chosen and not
    // over an old handle.
    Core::OperationReturn refreshed = RefreshDeviceRecords();
    if (refreshed.IsSuccess())
        return ReenumerateImpl(predicate);
    Core::OperationReturnList results;
    results.push_back(refreshed);
    return results;
}

void StorageSystem::UpdateFrom(Core::DevicePtr twin)
{
    auto *fresh = dynamic_cast<StorageSystem *>(twin.get());
    // A null twin or one of another type leaves records and handles as they were.
    if (fresh == nullptr)
        return;
    numberedNames_ = fresh->numberedNames_;
    productId_ = fresh->productId_;
    busType_ = fresh->busType_;
    records_ = fresh->records_;
    redundancyMap_ = fresh->redundancyMap_;
    // A box first found without its identification has the default limits; one whose
    // identification fails now keeps those it read before.
    takeLimits(*fresh);
    // Needed after records_ is replaced: until then the bases still hold the handle of the old
    // first record.
    SortDeviceRecords();
}

Common::string StorageSystem::BuildUniqueId()
{
    return "SS:" + chassisSerialNumberOf(*this);
}

Core::OperationReturn StorageSystem::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

uint32_t StorageSystem::getMaxTransferLength()
{
    // Only the first record counts, as its handle is the one in use; SCSI paths further down the
    // list do not bring in the limit.
    if (records_.empty() || records_.begin()->busType != kScsiBus)
        return 0;
    return kScsiBusTransferLimit;
}

bool StorageSystem::rescan()
{
    // The controllers found below each child are gathered into one list first and rescanned
    // afterwards.
    Core::DeviceList controllers;
    for (Core::DeviceList::iterator child = BeginChildren(); child != EndChildren(); ++child) {
        Core::DeviceFinder finder(*child);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        finder.FindAll(controllers, Core::DeviceFinder::SCOPE_DESCENDANTS);
    }
    for (Core::DeviceList::iterator device = controllers.begin(); device != controllers.end(); ++device) {
        auto *controller = dynamic_cast<ArrayController *>(device->get());
        // The qualified name calls the SCSI base's own rescan without virtual dispatch. The first
        // failure ends the loop, leaving later controllers without a rescan; a system with no
        // controllers gives true.
        if (controller != nullptr && !controller->ConcreteSCSIDevice::rescan())
            return false;
    }
    return true;
}

void StorageSystem::SortDeviceRecords()
{
    Common::sort(records_.begin(), records_.end(), comesFirst);
    // An empty list has no first element to read, so it gives null handles instead.
    SetHandles(records_.empty() ? nullptr : records_.begin()->handle);
}

// The three bases each keep a handle of their own, so they have to be set together or requests
// would go out over different paths.
void StorageSystem::SetHandles(void *handle)
{
    ConcreteBMICDevice::setHandle(handle);
    ConcreteQAVNDevice::setHandle(handle);
    ConcreteSCSIDevice::setHandle(handle);
}

} // namespace Schema
