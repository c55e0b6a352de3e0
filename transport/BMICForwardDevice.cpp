/*
 * Passes each BMIC call one step up the device tree: the method builds a ParentFacet for its own
 * device, tests it and makes the same call on it. Nothing is stored here, so sizes learnt through
 * one child also serve others under the same parent.
 */
#include "transport/BMICForwardDevice.h"

#include "transport/ParentFacet.h"

uint8_t BMICForwardDevice::getOptionByte()
{
    ParentFacet<BMICDevice> parent(*this);
    return parent ? parent->getOptionByte() : 0;
}

uint16_t BMICForwardDevice::getMaxLogicalDrives()
{
    ParentFacet<BMICDevice> parent(*this);
    return parent ? parent->getMaxLogicalDrives() : 0;
}

uint16_t BMICForwardDevice::getMaxPhysicalDrives()
{
    ParentFacet<BMICDevice> parent(*this);
    return parent ? parent->getMaxPhysicalDrives() : 0;
}

bool BMICForwardDevice::send(BmicRequest &request)
{
    ParentFacet<BMICDevice> parent(*this);
    // The test comes first, so without a parent facet the request's outcome fields stay as they
    // were.
    return parent && parent->send(request);
}

uint32_t BMICForwardDevice::getTransferSize(uint8_t opcode)
{
    ParentFacet<BMICDevice> parent(*this);
    return parent ? parent->getTransferSize(opcode) : 0;
}

void BMICForwardDevice::setTransferSize(uint8_t opcode, uint32_t size)
{
    ParentFacet<BMICDevice> parent(*this);
    if (parent)
        parent->setTransferSize(opcode, size);
}
