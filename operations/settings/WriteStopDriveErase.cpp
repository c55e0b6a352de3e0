/*
 * Stops a running erase on a logical or physical drive: each Visit overload passes its drive to
 * ControlDriveErase and returns that answer, while the filter takes all its rules from
 * EraseControlFilter.
 */
#include "operations/settings/WriteStopDriveErase.h"

#include "operations/settings/EraseControlFilter.h"
#include "operations/settings/EraseStateRequest.h"
#include "operations/settings/Vocabulary.h"

#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

namespace Operations {
namespace {

class WriteStopDriveEraseFilter : public EraseControlFilter {
public:
    WriteStopDriveEraseFilter() : EraseControlFilter(false) {}
};

} // namespace

WriteStopDriveErase::WriteStopDriveErase() : Core::DeviceOperation(7)
{
}

Common::string WriteStopDriveErase::GetName()
{
    return OPERATION_WRITE_STOP_DRIVE_ERASE;
}

int WriteStopDriveErase::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteStopDriveErase::pFilterImpl() const
{
    return Core::FilterPtr(new WriteStopDriveEraseFilter());
}

Core::OperationReturn WriteStopDriveErase::Visit(Schema::LogicalDrive &drive)
{
    return ControlDriveErase(drive, false, drive.GetDriveNumber());
}

Core::OperationReturn WriteStopDriveErase::Visit(Schema::PhysicalDrive &drive)
{
    // True goes with a physical drive's device number and false, above, with a logical drive's
    // drive number, so the flag and the number have to change together.
    return ControlDriveErase(drive, true, drive.GetDeviceNumber());
}

} // namespace Operations
