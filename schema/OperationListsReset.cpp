/*
 * Empties, type by type, the operation lists that device types hold through
 * DeviceOperationRegistry. The single entry point passes its types to a helper template, so a type
 * left out of that call keeps its operations from one test case to the next.
 */
#include "schema/OperationListsReset.h"

#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/DiskExtent.h"
#include "schema/DriveCage.h"
#include "schema/Expander.h"
#include "schema/ExternalArrayController.h"
#include "schema/FailedArrayController.h"
#include "schema/HostBusAdapter.h"
#include "schema/Initiator.h"
#include "schema/LogicalDrive.h"
#include "schema/MirrorGroup.h"
#include "schema/ModRoot.h"
#include "schema/NonPellisArrayController.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PairedController.h"
#include "schema/ParityGroup.h"
#include "schema/Phy.h"
#include "schema/PhysicalDrive.h"
#include "schema/RemoteVolume.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/TapeDrive.h"

namespace Schema {

namespace {

// The fold over the comma operator expands to one clear per type, run in the order given.
template <class... Types>
void clearLists()
{
    (DeviceOperationRegistry<Types>::GetOperationList()->clear(), ...);
}

} // namespace

void ClearOperationListsForTests()
{
    // A new device type with a registry has to be added here by hand and its header included
    // above; the compiler does not notice a missing one.
    clearLists<ModRoot, ArrayController, NonPellisArrayController, FailedArrayController, PairedController,
               ExternalArrayController, StorageSystem, StorageEnclosure, DriveCage, Expander, SEP, Array,
               LogicalDrive, DiskExtent, MirrorGroup, ParityGroup, PhysicalDrive, NonPellisArrayPhysicalDrive,
               HostBusAdapter, Initiator, RemoteVolume, TapeDrive, Phy>();
}

} // namespace Schema
