#include "transport/FlashSEPFirmware.h"

#include "foundation/Clock.h"
#include "foundation/DebugLog.h"
#include "transport/BigEndianField.h"
#include "transport/SRecordBlockReader.h"
#include "transport/ScsiTransferKind.h"

#include "platform/ostrel/include/ostrel.h"

namespace {

constexpr unsigned char kWriteBuffer = 0x3B;
// WRITE BUFFER mode by transfer selector.
constexpr unsigned char kModes[] = {0x05, 0x07, 0x07, 0x0E, 0x0E, 0x0F};

constexpr uint32_t kLargestTransfer = 0xFFFFFF; // the CDB's 24-bit length field
constexpr unsigned char kUnitAttention = 6;
constexpr unsigned char kTaskSetFull = 0x28;
constexpr int kUnitAttentionRetries = 10;
constexpr int kQueueFullRetries = 12000;
constexpr uint32_t kQueueFullPauseMs = 50;

// A download refused before it reaches the device carries the library's refusal of an invalid
// request: with no outcome at all, the status tables would read the failure as success.
bool refuse(ScsiRequest &request)
{
    request.libraryStatus = OSTREL_STATUS_INVALID_PARAMETER;
    return false;
}

} // namespace

FlashSEPFirmware::FlashSEPFirmware(int32_t selector, const unsigned char *image, uint32_t imageLength,
                                   uint32_t chunkSize)
    : selector_(selector), image_(image), imageLength_(imageLength), chunkSize_(chunkSize)
{
}

bool FlashSEPFirmware::issue(SCSIDevice &device, ScsiRequest &request)
{
    stoppedEarly_ = false;
    if (selector_ < 0 || selector_ >= static_cast<int32_t>(sizeof kModes))
        return refuse(request);
    const unsigned char mode = kModes[selector_];
    switch (selector_) {
    case 1:
    case 4:
        return sendChunks(device, request, mode, selector_ == 4);
    case 2:
    case 3:
        return sendSRecordBlocks(device, request, mode);
    default:
        return sendTransfer(device, request, mode, 0, imageLength_, 0);
    }
}

bool FlashSEPFirmware::sendChunks(SCSIDevice &device, ScsiRequest &request, unsigned char mode, bool withOffsets)
{
    // A chunk size of 0 would never move on.
    if (chunkSize_ == 0 && imageLength_ > 0)
        return refuse(request);
    uint32_t position = 0;
    while (position < imageLength_) {
        const uint32_t left = imageLength_ - position;
        const uint32_t length = left < chunkSize_ ? left : chunkSize_;
        if (!sendTransfer(device, request, mode, position, length, withOffsets ? position : 0)) {
            stoppedEarly_ = position + length < imageLength_;
            return false;
        }
        position += length;
    }
    return true;
}

bool FlashSEPFirmware::sendSRecordBlocks(SCSIDevice &device, ScsiRequest &request, unsigned char mode)
{
    SRecordBlockReader reader(image_, imageLength_);
    uint32_t start = 0;
    uint32_t length = 0;
    for (;;) {
        switch (reader.next(start, length)) {
        case SRecordBlockReader::Result::End:
            return true;
        case SRecordBlockReader::Result::Malformed:
            // What came before went through, but not the image: nothing may activate it.
            stoppedEarly_ = true;
            return refuse(request);
        case SRecordBlockReader::Result::Block:
            break;
        }
        if (!sendTransfer(device, request, mode, start, length, 0)) {
            stoppedEarly_ = reader.next(start, length) != SRecordBlockReader::Result::End;
            return false;
        }
    }
}

bool FlashSEPFirmware::sendTransfer(SCSIDevice &device, ScsiRequest &request, unsigned char mode, uint32_t position,
                                    uint32_t length, uint32_t offsetField)
{
    // A longer transfer would go out with a truncated length field and a truncated image.
    if (length > kLargestTransfer || offsetField > kLargestTransfer)
        return refuse(request);
    int unitAttentions = 0;
    int queueFull = 0;
    for (;;) {
        cdb_[0] = kWriteBuffer;
        cdb_[1] = mode;
        cdb_[2] = 0;
        putBigEndian(cdb_ + 3, offsetField, 3);
        putBigEndian(cdb_ + 6, length, 3);
        cdb_[9] = 0;
        request.cdb = cdb_;
        request.cdbLength = sizeof cdb_;
        request.direction = length == 0 ? kScsiNoData : kScsiDataOut;
        request.data = length == 0 ? nullptr : const_cast<unsigned char *>(image_ + position);
        request.dataLength = length;
        if (device.send(request) && request.scsiStatus == 0)
            return true;
        // The sense buffer is kept from earlier sends, as the device last filled it.
        if ((request.sense[2] & 0x0F) == kUnitAttention) {
            Common::DebugLog::printf("Unit Attention %d Retrying Command\n", ++unitAttentions);
        } else if (request.scsiStatus == kTaskSetFull) {
            Common::DebugLog::printf("Queue Full %d Retrying Command\n", ++queueFull);
            Common::sleep(kQueueFullPauseMs);
        } else {
            break;
        }
        if (unitAttentions > kUnitAttentionRetries || queueFull > kQueueFullRetries)
            break;
    }
    failureInformation_ = static_cast<uint32_t>(getBigEndian(request.sense + 3, 4));
    return false;
}
