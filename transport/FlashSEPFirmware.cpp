/*
 * Turns a firmware image into a run of WRITE BUFFER commands. issue clears the last run's outcome,
 * checks the arguments before anything is sent, and then passes the image to a loop over chunks or
 * S-record blocks, or straight to sendTransfer as one piece. sendTransfer builds the CDB, repeats
 * it while the device reports a state worth retrying, and records the failure information. The
 * loops stop at the first failed transfer and note whether more were due.
 */
#include "transport/FlashSEPFirmware.h"

#include "foundation/Clock.h"
#include "foundation/DebugLog.h"
#include "transport/BigEndianField.h"
#include "transport/FixedFormatSense.h"
#include "transport/ScsiTransferKind.h"

#include "platform/ostrel/include/ostrel.h"

#include <algorithm>

namespace {

using Selector = FlashSEPFirmware::Selector;

constexpr unsigned char kWriteBuffer = 0x3B;
// WRITE BUFFER mode by transfer selector.
constexpr unsigned char kModes[] = {0x05, 0x07, 0x07, 0x0E, 0x0E, 0x0F};

constexpr uint32_t kLargestField = 0xFFFFFF; // the CDB's 24-bit offset and length fields
constexpr unsigned char kUnitAttention = 6;
constexpr unsigned char kTaskSetFull = 0x28;
constexpr int kUnitAttentionRetries = 10;
// With a pause of 50 ms before each, 12,000 retries add up to about ten minutes of waiting for one
// transfer.
constexpr int kQueueFullRetries = 12000;
constexpr uint32_t kQueueFullPauseMs = 50;

// A cast can give a Selector a value outside its enumerators, so this check has to come before
// kModes is indexed. sizeof counts the entries because each is one byte.
bool isKnown(Selector selector)
{
    const auto value = static_cast<int32_t>(selector);
    return value >= 0 && value < static_cast<int32_t>(sizeof kModes);
}

// The outcome fields of a send that the library refuses keep what they held; a send starts from
// none, so a failure is never read from the sense of an earlier one.
void startSend(ScsiRequest &request)
{
    request.libraryStatus = 0;
    request.commandStatus = 0;
    request.scsiStatus = 0;
    request.senseReturned = 0;
}

} // namespace

// A null image becomes an empty span whatever its length, so imageMissing_ keeps the mismatch.
// Without it, an activation, which may be empty, would go out as if no image had been meant.
FlashSEPFirmware::FlashSEPFirmware(Selector selector, const unsigned char *image, uint32_t imageLength,
                                   uint32_t chunkSize)
    : selector_(selector),
      image_(image == nullptr ? std::span<const unsigned char>() : std::span<const unsigned char>(image, imageLength)),
      chunkSize_(chunkSize),
      imageMissing_(image == nullptr && imageLength != 0)
{
}

bool FlashSEPFirmware::refusesArgument() const
{
    if (!isKnown(selector_) || imageMissing_)
        return true;
    if (selector_ == Selector::Activation)
        return image_.size() > kLargestField;
    if (image_.empty())
        return true;
    switch (selector_) {
    case Selector::Mode7Chunks:
        return chunkSize_ == 0 || chunkSize_ > kLargestField;
    // Integer division finds where the last chunk starts: 10 bytes in chunks of 4 give 9 / 4 * 4 =
    // 8. Subtracting 1 keeps an exact multiple from counting a chunk that is not sent: 8 bytes
    // give 4. The image is not empty here, so the subtraction cannot wrap.
    case Selector::ModeEChunksAtOffsets:
        // The last chunk's position goes out as its buffer offset.
        return chunkSize_ == 0 || chunkSize_ > kLargestField ||
               (image_.size() - 1) / chunkSize_ * static_cast<uint64_t>(chunkSize_) > kLargestField;
    case Selector::Mode7SRecordBlocks:
    case Selector::ModeESRecordBlocks:
        return !srecordBlocks().whole();
    default:
        return image_.size() > kLargestField;
    }
}

bool FlashSEPFirmware::refuse(ScsiRequest &request)
{
    // With no outcome at all, the status tables would read the refusal as success: it carries the
    // library's refusal of an invalid request, and refusedArgument() tells it apart.
    refusedArgument_ = true;
    request.libraryStatus = OSTREL_STATUS_INVALID_PARAMETER;
    return false;
}

bool FlashSEPFirmware::issue(SCSIDevice &device, ScsiRequest &request)
{
    stoppedEarly_ = false;
    refusedArgument_ = false;
    failureInformation_ = 0;
    if (refusesArgument())
        return refuse(request);
    const unsigned char mode = kModes[static_cast<int32_t>(selector_)];
    switch (selector_) {
    case Selector::Mode7Chunks:
    case Selector::ModeEChunksAtOffsets:
        return sendChunks(device, request, mode, selector_ == Selector::ModeEChunksAtOffsets);
    case Selector::Mode7SRecordBlocks:
    case Selector::ModeESRecordBlocks:
        return sendSRecordBlocks(device, request, mode);
    default:
        return sendTransfer(device, request, mode, image_, 0);
    }
}

bool FlashSEPFirmware::sendChunks(SCSIDevice &device, ScsiRequest &request, unsigned char mode, bool withOffsets)
{
    // With 10 bytes and a chunk size of 4 the transfers start at 0, 4 and 8, and the last carries
    // 2 bytes. A chunk size of 0 would never advance; issue has refused it by now.
    for (std::size_t position = 0; position < image_.size(); position += chunkSize_) {
        const std::span<const unsigned char> chunk =
            image_.subspan(position).first(std::min<std::size_t>(chunkSize_, image_.size() - position));
        if (!sendTransfer(device, request, mode, chunk, withOffsets ? static_cast<uint32_t>(position) : 0)) {
            // In that example a failure at 4 sets the flag (8 < 10), while a failure at 8, the
            // last chunk, leaves it false.
            stoppedEarly_ = position + chunk.size() < image_.size();
            return false;
        }
    }
    return true;
}

// refusesArgument calls this before sendSRecordBlocks does, so blocks cut into own_ for the check
// serve the sending too. The check is const, which is why own_ is mutable.
const SRecordBlocks &FlashSEPFirmware::srecordBlocks() const
{
    if (shared_ != nullptr && shared_->cut(image_))
        return *shared_;
    if (!own_)
        own_.emplace(image_);
    return *own_;
}

bool FlashSEPFirmware::sendSRecordBlocks(SCSIDevice &device, ScsiRequest &request, unsigned char mode)
{
    // The image was read whole before: every block is well formed.
    const std::vector<SRecordBlocks::Block> &blocks = srecordBlocks().blocks();
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        if (!sendTransfer(device, request, mode, image_.subspan(blocks[index].start, blocks[index].length), 0)) {
            stoppedEarly_ = index + 1 < blocks.size();
            return false;
        }
    }
    return true;
}

bool FlashSEPFirmware::sendTransfer(SCSIDevice &device, ScsiRequest &request, unsigned char mode,
                                    std::span<const unsigned char> transfer, uint32_t offsetField)
{
    const auto length = static_cast<uint32_t>(transfer.size());
    int unitAttentions = 0;
    int queueFull = 0;
    for (;;) {
        cdb_[0] = kWriteBuffer;
        cdb_[1] = mode;
        cdb_[2] = 0;
        // Both fields are three bytes wide: an offset of 0x012000 fills bytes 3 to 5 with 01 20
        // 00, and the length goes to bytes 6 to 8.
        putBigEndian(cdb_ + 3, offsetField, 3);
        putBigEndian(cdb_ + 6, length, 3);
        cdb_[9] = 0;
        request.cdb = cdb_;
        request.cdbLength = sizeof cdb_;
        request.direction = length == 0 ? kScsiNoData : kScsiDataOut;
        request.data = length == 0 ? nullptr : const_cast<unsigned char *>(transfer.data());
        request.dataLength = length;
        startSend(request);
        // A send that succeeds for the library may still carry a device status other than 0, which
        // goes on to the retry tests.
        if (device.send(request) && request.scsiStatus == 0)
            return true;
        // Sense and status count as the device's answer only when the library reports no error of
        // its own; a library error ends the loop at once. Unit attentions are retried without a
        // pause.
        if (request.libraryStatus == 0 && FixedFormatSense::of(request).senseKey == kUnitAttention) {
            Common::DebugLog::printf("Unit Attention %d Retrying Command\n", ++unitAttentions);
        } else if (request.libraryStatus == 0 && request.scsiStatus == kTaskSetFull) {
            Common::DebugLog::printf("Queue Full %d Retrying Command\n", ++queueFull);
            Common::sleep(kQueueFullPauseMs);
        } else {
            break;
        }
        // The counters rise before this test, so the tenth unit attention still leads to a retry
        // and the eleventh gives up. Each has its own limit and starts again at 0 for the next
        // transfer.
        if (unitAttentions > kUnitAttentionRetries || queueFull > kQueueFullRetries)
            break;
    }
    failureInformation_ = FixedFormatSense::of(request).information;
    // Every transfer is a part of image_, so the pointer difference gives its place even where the
    // offset field is sent as 0.
    const auto position = static_cast<std::size_t>(transfer.data() - image_.data());
    Common::DebugLog::printf("WRITE BUFFER mode 0x%02X transfer of %u bytes at image offset %zu failed\n", mode, length,
                             position);
    return false;
}
