/*
 * Models a cage whose identity lives in private fields, not in attributes: port number, box number
 * and port name decide both the match and the unique id. On rediscovery, IsSameDevice picks out
 * the twin and UpdateFrom then copies its fields, which refreshes the drive map.
 */
#include "schema/DriveCage.h"

#include "foundation/NumberText.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

DriveCage::DriveCage(const unsigned char &portNumber, const unsigned char &boxNumber, const Common::string &portName,
                     const DriveMap &driveMap)
    : portNumber_(portNumber), boxNumber_(boxNumber), portName_(portName), driveMap_(driveMap)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_DRIVE_CAGE));
    SetAttribute(Core::Attribute(ATTR_NAME_PORT, portName_));
}

DriveCage::DriveCage(const DriveCage &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      portNumber_(other.portNumber_),
      boxNumber_(other.boxNumber_),
      portName_(other.portName_),
      driveMap_(other.driveMap_)
{
}

DriveCage::~DriveCage() = default;

bool DriveCage::IsSameDevice(Core::Device *other)
{
    // The cast also yields null for a null pointer, so a missing device and one of another class
    // both fail the match.
    auto *cage = dynamic_cast<DriveCage *>(other);
    return cage != nullptr && cage->portNumber_ == portNumber_ && cage->boxNumber_ == boxNumber_ &&
           cage->portName_ == portName_;
}

void DriveCage::UpdateFrom(Core::DevicePtr twin)
{
    auto *fresh = dynamic_cast<DriveCage *>(twin.get());
    if (fresh == nullptr)
        return;
    // In a twin that IsSameDevice accepted, these three already equal our own; the drive map is
    // the field that can differ.
    portNumber_ = fresh->portNumber_;
    boxNumber_ = fresh->boxNumber_;
    portName_ = fresh->portName_;
    driveMap_ = fresh->driveMap_;
}

Common::string DriveCage::BuildUniqueId()
{
    return UniqueIdBelowController(*this,
                                   ",DC:", Common::toString(portNumber_) + Common::toString(boxNumber_) + portName_);
}

Core::OperationReturn DriveCage::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

} // namespace Schema
