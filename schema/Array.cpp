/*
 * Holds an array's drive maps and lets one Array object live on across rediscoveries: IsSameDevice
 * recognises a freshly read twin by its data drives, and UpdateFrom copies the twin's state in.
 * The setters in between change the maps alone and touch no attribute.
 */
#include "schema/Array.h"

#include "foundation/NumberText.h"
#include "schema/CodeText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

namespace {

const CodeText driveTypeMixings[] = {
    {1, ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION},
    {2, ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY},
    {3, ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY},
};

} // namespace

Array::Array(unsigned short arrayNumber, const DriveMap &logicalDrives, const DriveMap &dataDrives,
             const DriveMap &transientDataDrives, const DriveMap &spareDrives, const DriveMap &activeSpares,
             const DriveMap &failedDrives, const LogicalDriveRecordList &records)
    : records_(records),
      arrayNumber_(arrayNumber),
      logicalDrives_(logicalDrives),
      dataDrives_(dataDrives),
      transientDataDrives_(transientDataDrives),
      spareDrives_(spareDrives),
      activeSpares_(activeSpares),
      failedDrives_(failedDrives),
      pending_(false)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    // The attribute is text made from the number at this moment; UpdateFrom changes arrayNumber_
    // without rewriting it.
    SetAttribute(Core::Attribute(ATTR_NAME_ARRAY_NUMBER, Common::toString(arrayNumber_)));
}

// The cloneable base is copied, while the forwarding, operation registry and allocator bases start
// fresh, so what they hold in the source does not carry over. Record handles are copied as
// pointers, so both arrays refer to the same ones.
Array::Array(const Array &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      records_(other.records_),
      arrayNumber_(other.arrayNumber_),
      logicalDrives_(other.logicalDrives_),
      dataDrives_(other.dataDrives_),
      transientDataDrives_(other.transientDataDrives_),
      spareDrives_(other.spareDrives_),
      activeSpares_(other.activeSpares_),
      failedDrives_(other.failedDrives_),
      pending_(other.pending_)
{
}

Array::~Array() = default;

void Array::SetSpareDrives(const DriveMap &spareDrives)
{
    spareDrives_ = spareDrives;
}

void Array::AddLogicalDrive(unsigned short driveNumber)
{
    logicalDrives_.SetBit(driveNumber, true);
}

void Array::RemoveLogicalDrive(unsigned short driveNumber)
{
    logicalDrives_.ClearBit(driveNumber);
}

bool Array::IsSameDevice(Core::Device *other)
{
    auto *array = dynamic_cast<Array *>(other);
    // A null or non-array argument fails the cast and does not match. An array renumbered from 2
    // to 1 with unchanged data drives still does.
    return array != nullptr && array->dataDrives_ == dataDrives_;
}

void Array::UpdateFrom(Core::DevicePtr twin)
{
    auto *fresh = dynamic_cast<Array *>(twin.get());
    // A twin of another type changes nothing, not even the pending mark.
    if (fresh == nullptr)
        return;
    arrayNumber_ = fresh->arrayNumber_;
    logicalDrives_ = fresh->logicalDrives_;
    dataDrives_ = fresh->dataDrives_;
    transientDataDrives_ = fresh->transientDataDrives_;
    spareDrives_ = fresh->spareDrives_;
    activeSpares_ = fresh->activeSpares_;
    failedDrives_ = fresh->failedDrives_;
    records_ = fresh->records_;
    pending_ = false;
}

Common::string Array::BuildUniqueId()
{
    // Built from the current number, so the id changes when UpdateFrom brings a new one, although
    // IsSameDevice still matches.
    return UniqueIdBelowController(*this, ",A:", Common::toString(arrayNumber_));
}

Core::OperationReturn Array::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

Common::string Array::DecodeDriveTypeMixing(const unsigned char &code)
{
    return decodeCode(driveTypeMixings, code, ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED);
}

} // namespace Schema
