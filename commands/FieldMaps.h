#pragma once

#include "commands/ExtendedDriveArrayTemplate.h"
#include "commands/LogicalDriveByteWordArrayTemplate2.h"
#include "commands/LogicalDriveDWordArrayTemplate2.h"
#include "commands/LogicalDriveDriveMapTemplate2.h"
#include "commands/PhysicalDriveByteArrayTemplate2.h"
#include "commands/PhysicalDriveByteByteWordArrayTemplate3.h"
#include "commands/PhysicalDriveDriveMapTemplate3.h"
#include "commands/payloads/Payloads.h"
#include "foundation/CopyPtr.h"

// Every field map of the system: the per-drive fields that the operations read out of sense
// replies and store into set payloads, with their legacy offsets and sizes and the place of their
// position field, each named after what it maps.

// clang-format off
// Data drives and spare drives of a logical drive.
using DriveAssignmentMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>, 46, 4, 98, 16, 250, 2>;
using SpareAssignmentMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>, 52, 4, 114, 16, 252, 2>;
// Spares in use by, and failed drives of, a logical drive.
using ActiveSpareMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_LOGICAL_DRIVE_STATUS>, 494, 4, 827, 16, 1008, 2>;
using DriveFailureMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_LOGICAL_DRIVE_STATUS>, 1, 4, 539, 16, 1004, 2>;
// Drives on one bus or port.
using BusMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_SENSE_BUS_PARAMETERS>, 200, 4, 232, 16, 407, 2>;
// Drives present on the controller, devices that are not disks, drives behind external ports.
using DrivePresentMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_IDENTIFY_CONTROLLER>, 18, 4, 54, 16, 162, 2>;
using NonDiskMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_IDENTIFY_CONTROLLER>, 31, 4, 86, 16, 166, 2>;
using ExternalDriveMap = PhysicalDriveDriveMapTemplate3<Common::copy_ptr<_IDENTIFY_CONTROLLER>, 22, 4, 70, 16, 164, 2>;
// Logical drives whose cache is disabled.
using CacheDisabledMap = LogicalDriveDriveMapTemplate2<Common::copy_ptr<_CACHE_CONFIG_STATUS>, 0, 4, 9, 2>;
// Logical drives owned by, and preferring, this controller of a redundant pair.
using CurrentLunOwnershipMap = LogicalDriveDriveMapTemplate2<Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS>, 124, 4, 136, 2>;
using PreferredLunOwnershipMap = LogicalDriveDriveMapTemplate2<Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS>, 128, 4, 138, 2>;
// Rebuild percentage per physical drive.
using DriveRebuildPercentages = PhysicalDriveByteArrayTemplate1<Common::copy_ptr<_LOGICAL_DRIVE_STATUS>, 1016, 2>;
// Surface-analysis status, pass time, pass count and reassigned blocks per logical drive.
using SurfaceAnalysisStatuses = LogicalDriveByteWordArrayTemplate2<Common::copy_ptr<_SURFACE_STATUS>, 1230, 32, 1394, 4>;
using SurfaceAnalysisPassTimes = LogicalDriveDWordArrayTemplate2<Common::copy_ptr<_SURFACE_STATUS>, 270, 128, 1398, 4>;
using SurfaceAnalysisPassCounts = LogicalDriveDWordArrayTemplate2<Common::copy_ptr<_SURFACE_STATUS>, 398, 128, 1402, 4>;
using BlocksReassigned = LogicalDriveDWordArrayTemplate2<Common::copy_ptr<_SURFACE_STATUS>, 590, 128, 1410, 4>;
// For each spare, the drive that it replaces.
using SpareToReplaceList = PhysicalDriveByteByteWordArrayTemplate3<Common::copy_ptr<_LOGICAL_DRIVE_STATUS>, 499, 32, 843, 128, 1012, 2>;
// Erase state per logical and per physical drive.
using LogicalDriveEraseStates = LogicalDriveWordArrayTemplate1<Common::copy_ptr<_ERASE_STATE>, 4, 4>;
using PhysicalDriveEraseStates = PhysicalDriveWordArrayTemplate1<Common::copy_ptr<_ERASE_STATE>, 0, 4>;
// Maintenance flags per physical drive (drive blink).
using MaintenanceFlags = PhysicalDriveByteArrayTemplate2<Common::copy_ptr<_MAINTENANCE_OPERATION>, 8, 256, 264, 2>;
// Unit number given to each logical drive.
using UnitNumbers = LogicalDriveByteWordArrayTemplate2<Common::copy_ptr<_REORDER_LOGICAL_DRIVES>, 0, 32, 32, 2>;
// clang-format on
