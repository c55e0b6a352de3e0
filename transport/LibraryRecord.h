#pragma once

#include "platform/ostrel/include/ostrel.h"
#include "transport/ScsiRequest.h"

#include <cstdint>

// A zeroed library SCSI record filled from the request, with the given command block in place of
// the request's own (the 0xC5 wrapper and the 16-byte facet send a block of their own).
OSTREL_SCSI_REQUEST makeScsiRecord(const ScsiRequest &request, const unsigned char *cdb, uint8_t cdbLength);

// Takes the library's answer into the request: when the library accepted the request (status 0)
// the record's command status, SCSI status and returned sense length (as senseReturned; the
// request's offered length stays), else the status alone, the other outcome fields keeping what
// they held. True when accepted with SCSI status 0.
template <class Request, class Record>
bool takeOutcome(Request &request, uint32_t status, const Record &record)
{
    if (status != OSTREL_STATUS_SUCCESS) {
        request.libraryStatus = status;
        return false;
    }
    request.commandStatus = record.commandStatus;
    request.scsiStatus = record.scsiStatus;
    request.senseReturned = record.senseLength;
    return request.scsiStatus == 0;
}
