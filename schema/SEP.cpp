/*
 * Models an enclosure processor that is known either by a pass-through target or by a bare number.
 * The stored number doubles as the mark of which kind it is, and that mark picks how two
 * processors are compared. Published number and unique id both go through GetSEPNumber, which
 * hides the difference. Two static lookups stand beside this: one for configuration mode support,
 * one for type names.
 */
#include "schema/SEP.h"

#include "core/UniqueIdTag.h"
#include "foundation/NumberText.h"
#include "schema/CodeText.h"
#include "schema/LunAddress.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

namespace Schema {

namespace {

// Stored in number_ in place of a real number; IsSameDevice tests for it to choose its comparison.
constexpr unsigned short kRecordBuilt = 65535;
constexpr float kConfigurationModeRevision = 2.0f;

// Both product ids are 16 characters as the enclosures report them.
const char *const configurationModeProducts[] = {"QUARN 3G SAS PTM", "KLV 24          "};

const CodeText sepTypes[] = {
    {0, ATTR_VALUE_SEP_TYPE_SIMPLE}, {1, ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO}, {2, ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP},
    {3, ATTR_VALUE_SEP_TYPE_SSP},    {4, ATTR_VALUE_SEP_TYPE_DIRECT_I2C},
};

} // namespace

SEP::SEP(const OSTREL_PASSTHRU_TARGET &target) : ConcretePassThruDevice(target), number_(kRecordBuilt)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    // The base already holds the target at this point, so the number comes from the LUN address,
    // or is 65535 if the target's handle is null.
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(GetSEPNumber())));
}

SEP::SEP(unsigned short number) : number_(number)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    SetAttribute(Core::Attribute(ATTR_NAME_DEVICE_NUMBER, Common::toString(GetSEPNumber())));
}

SEP::SEP(const SEP &other)
    : CloneableInherit(other),
      BMICForwardDevice(),
      ConcretePassThruDevice(other),
      DeviceOperationRegistry(),
      LocalStaticAllocator(),
      number_(other.number_)
{
}

SEP::~SEP() = default;

unsigned short SEP::GetSEPNumber() const
{
    // A null handle means that the address says nothing about the number.
    if (getHandle() == nullptr)
        return number_;
    return lunAddressNumber(getTarget());
}

bool SEP::IsSameDevice(Core::Device *other)
{
    auto *sep = dynamic_cast<SEP *>(other);
    if (sep == nullptr)
        return false;
    if (number_ == kRecordBuilt)
        return sameLunAddress(getTarget(), sep->getTarget());
    // The other side may be of either kind: one built from a target with a handle gives the number
    // in its address, so number 5 here matches an address that decodes to 5.
    return number_ == sep->GetSEPNumber();
}

Common::string SEP::BuildUniqueId()
{
    return UniqueIdBelowController(*this, Core::UniqueIdTag::kSEP, Common::toString(GetSEPNumber()));
}

Core::OperationReturn SEP::Accept(Core::VisitorDevice *visitor)
{
    return dispatch(*this, visitor);
}

bool SEP::SupportsConfigurationMode(Core::Device &device)
{
    // Both attributes have to be published before either is read.
    if (!device.HasAttribute(ATTR_NAME_PRODUCT_ID) || !device.HasAttribute(ATTR_NAME_FIRMWARE_REVISION))
        return false;
    const Common::string product = device.GetAttribute(ATTR_NAME_PRODUCT_ID);
    // The revision is compared as a number: "1.98" is refused, "2.00" goes on to the product
    // check.
    if (Common::toFloat(device.GetAttribute(ATTR_NAME_FIRMWARE_REVISION)) < kConfigurationModeRevision)
        return false;
    for (const char *known : configurationModeProducts) {
        if (product == known)
            return true;
    }
    return false;
}

Common::string GetSEPTypeName(const unsigned char *code)
{
    if (code == nullptr)
        return Common::string(ATTR_VALUE_SEP_TYPE_SIMPLE);
    return decodeCode(sepTypes, *code, ATTR_VALUE_SEP_TYPE_SIMPLE);
}

} // namespace Schema
