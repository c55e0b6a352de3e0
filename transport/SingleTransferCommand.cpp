/*
 * Keeps one CDB and one transfer and copies both into the request at each send. The inherited
 * execute calls issue, which sends once and hands a good reply to afterSuccess before the outcome
 * is concluded.
 */
#include "transport/SingleTransferCommand.h"

#include <algorithm>
#include <iterator>

SingleTransferCommand::SingleTransferCommand(std::initializer_list<unsigned char> cdb, uint32_t direction, void *data,
                                             uint32_t length)
{
    setCdb(cdb);
    setTransfer(direction, data, length);
}

void SingleTransferCommand::setCdb(std::initializer_list<unsigned char> cdb)
{
    cdbLength_ = static_cast<uint8_t>(std::min<std::size_t>(cdb.size(), sizeof cdb_));
    // Clears the bytes that a longer earlier CDB would leave behind the new one; a CDB of more
    // than 16 bytes is cut to 16.
    std::fill(std::begin(cdb_), std::end(cdb_), 0);
    std::copy_n(cdb.begin(), cdbLength_, cdb_);
}

void SingleTransferCommand::setTransfer(uint32_t direction, void *data, uint32_t length)
{
    direction_ = direction;
    data_ = data;
    length_ = length;
}

bool SingleTransferCommand::sendOnce(SCSIDevice &device, ScsiRequest &request)
{
    request.cdb = cdb_;
    request.cdbLength = cdbLength_;
    request.direction = direction_;
    request.data = data_;
    request.dataLength = length_;
    // A send that answers true with a nonzero SCSI status still fails, so afterSuccess never sees
    // its data.
    return device.send(request) && request.scsiStatus == 0;
}

bool SingleTransferCommand::issue(SCSIDevice &device, ScsiRequest &request)
{
    if (!sendOnce(device, request))
        return false;
    afterSuccess();
    return true;
}
