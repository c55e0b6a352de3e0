/*
 * Returns an erased logical or physical drive to use by handing it to ControlDriveErase, with
 * availability decided by the shared EraseControlFilter.
 */
#include "operations/settings/WriteEnableErasedDrive.h"

#include "operations/settings/EraseControlFilter.h"
#include "operations/settings/EraseStateRequest.h"
#include "operations/settings/Vocabulary.h"

#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

namespace Operations {
namespace {

class WriteEnableErasedDriveFilter : public EraseControlFilter {
public:
    WriteEnableErasedDriveFilter() : EraseControlFilter(true) {}
};

} // namespace

WriteEnableErasedDrive::WriteEnableErasedDrive() : Core::DeviceOperation(7)
{
}

Common::string WriteEnableErasedDrive::GetName()
{
    return OPERATION_WRITE_ENABLE_ERASED_DRIVE;
}

int WriteEnableErasedDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteEnableErasedDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteEnableErasedDriveFilter());
}

Core::OperationReturn WriteEnableErasedDrive::Visit(Schema::LogicalDrive &drive)
{
    // The flag tells the two kinds of drive apart, false for logical and true for physical. It
    // must match the number passed, since logical drives go by drive number and physical ones by
    // device number.
    return ControlDriveErase(drive, false, drive.GetDriveNumber());
}

Core::OperationReturn WriteEnableErasedDrive::Visit(Schema::PhysicalDrive &drive)
{
    return ControlDriveErase(drive, true, drive.GetDeviceNumber());
}

} // namespace Operations
