/*
 * Passes each call to the parent's SCSI facet, looked up afresh every time, so no parent pointer
 * is kept between calls.
 */
#include "transport/SCSIForwardDevice.h"

#include "transport/ParentFacet.h"

bool SCSIForwardDevice::send(ScsiRequest &request)
{
    ParentFacet<SCSIDevice> parent(*this);
    return parent && parent->send(request);
}

uint32_t SCSIForwardDevice::getMaxTransferLength()
{
    ParentFacet<SCSIDevice> parent(*this);
    return parent ? parent->getMaxTransferLength() : 0;
}

bool SCSIForwardDevice::rescan()
{
    ParentFacet<SCSIDevice> parent(*this);
    return parent && parent->rescan();
}
