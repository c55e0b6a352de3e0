#pragma once

#include "core/OperationReturn.h"
#include "core/VisitorDevice.h"
#include "core/Vocabulary.h"

namespace Schema {

class ModRoot;
class ArrayController;
class NonPellisArrayController;
class FailedArrayController;
class PairedController;
class ExternalArrayController;
class StorageSystem;
class StorageEnclosure;
class DriveCage;
class Expander;
class SEP;
class Array;
class LogicalDrive;
class DiskExtent;
class MirrorGroup;
class ParityGroup;
class PhysicalDrive;
class NonPellisArrayPhysicalDrive;
class HostBusAdapter;
class Initiator;
class RemoteVolume;
class TapeDrive;
class Phy;

// The visitor interface of the schema type X: an operation derives from the interfaces of the
// types it runs on, and a device's Accept hands the operation to the interface of its own type.
template <class X>
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual Core::OperationReturn Visit(X &device) = 0;
};

using VisitorModRoot = Visitor<ModRoot>;
using VisitorArrayController = Visitor<ArrayController>;
using VisitorNonPellisArrayController = Visitor<NonPellisArrayController>;
using VisitorFailedArrayController = Visitor<FailedArrayController>;
using VisitorPairedController = Visitor<PairedController>;
using VisitorExternalArrayController = Visitor<ExternalArrayController>;
using VisitorStorageSystem = Visitor<StorageSystem>;
using VisitorStorageEnclosure = Visitor<StorageEnclosure>;
using VisitorDriveCage = Visitor<DriveCage>;
using VisitorExpander = Visitor<Expander>;
using VisitorSEP = Visitor<SEP>;
using VisitorArray = Visitor<Array>;
using VisitorLogicalDrive = Visitor<LogicalDrive>;
using VisitorDiskExtent = Visitor<DiskExtent>;
using VisitorMirrorGroup = Visitor<MirrorGroup>;
using VisitorParityGroup = Visitor<ParityGroup>;
using VisitorPhysicalDrive = Visitor<PhysicalDrive>;
using VisitorNonPellisArrayPhysicalDrive = Visitor<NonPellisArrayPhysicalDrive>;
using VisitorHostBusAdapter = Visitor<HostBusAdapter>;
using VisitorInitiator = Visitor<Initiator>;
using VisitorRemoteVolume = Visitor<RemoteVolume>;
using VisitorTapeDrive = Visitor<TapeDrive>;
using VisitorPhy = Visitor<Phy>;

// The perform dispatch of every schema type: the visit of the device's exact type, whose result
// stands whole, or a result holding only ATTR_NAME_STATUS = ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE.
template <class X>
Core::OperationReturn dispatch(X &device, Core::VisitorDevice *operation)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE)};
    if (Visitor<X> *visitor = dynamic_cast<Visitor<X> *>(operation))
        result = visitor->Visit(device);
    return result;
}

} // namespace Schema
