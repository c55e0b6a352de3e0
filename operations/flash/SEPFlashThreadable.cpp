/*
 * The common part of the workers that flash one enclosure processor each. Derived workers supply
 * the body and build on download or downloadAlone, which send the image and leave the outcome in
 * result. notStarted fills the same result when the body could not run, so the caller reads every
 * outcome in one way.
 */
#include "operations/flash/SEPFlashThreadable.h"

#include "operations/flash/SEPRescanTable.h"

#include "operations/flash/LogFlashMessage.h"

#include "operations/common/RunScsiCommand.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "platform/kernel/SystemMessage.h"
#include "schema/SEP.h"

#include <string>

namespace {

constexpr unsigned char kLevel = 2;

} // namespace

// The facet is a plain pointer into the device that the sep member keeps hold of. The cast gives
// null for a device of another type, and download passes that on to the command runner.
SEPFlashThreadable::SEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId,
                                       const unsigned char *image, uint32_t imageSize)
    : sep(sep),
      productId(productId),
      image(image),
      imageSize(imageSize),
      sepDevice_(dynamic_cast<Schema::SEP *>(sep.get())),
      uniqueId_(sep->GetAttribute(ATTR_NAME_UNIQUE_ID))
{
}

SEPFlashThreadable::~SEPFlashThreadable() = default;

void SEPFlashThreadable::rediscover()
{
    // The table lives for this one call only; a caller looking for several processors after one
    // rescan passes its own to the other overload.
    SEPRescanTable own;
    rediscover(own);
}

void SEPFlashThreadable::notStarted(std::uint32_t systemError)
{
    // If the system has no text for the code, the number stands in, as in "error 11".
    const std::string reason =
        "cannot start a thread: " + kernel::systemMessage(systemError).value_or("error " + std::to_string(systemError));
    // Replaces the whole result, so the attributes must be published after it.
    result = Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE);
    PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON,
                                             ATTR_VALUE_OPERATION_FAILURE_REASON_THREAD_NOT_STARTED));
    PublishAttribute(result, Core::Attribute(ATTR_NAME_SYSTEM_ERROR, Common::string(reason.c_str())));
    publishUniqueId(result);
    logFlashMessage(kLevel, ("Flash failed: " + reason).c_str());
}

void SEPFlashThreadable::publishUniqueId(Core::OperationReturn &into) const
{
    PublishAttribute(into, Core::Attribute(ATTR_NAME_UNIQUE_ID, uniqueId_));
}

void SEPFlashThreadable::download(FlashSEPFirmware &command)
{
    logFlashMessage(kLevel, "Flash started");
    // The blocks are handed over before the refusal test, so that the command already has the
    // shared cut when it judges the image.
    if (blocks_ != nullptr)
        command.shareBlocks(*blocks_);
    if (command.refusesArgument()) {
        // Nothing is sent: an empty image is a size fault, any other the fault of what the address
        // points at.
        Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                      imageSize == 0 ? ATTR_NAME_BUFFER_SIZE : ATTR_NAME_BUFFER_ADDRESS, result);
        return;
    }
    Operations::runScsiCommand(command, sepDevice_, result);
}

void SEPFlashThreadable::downloadAlone(FlashSEPFirmware::Selector selector, uint32_t chunkSize)
{
    FlashSEPFirmware command(selector, image, imageSize, chunkSize);
    download(command);
    logFlashMessage(kLevel, result.IsSuccess() ? "Flash succeeded" : "Flash failed");
    // Comes after the download and outside any success test, so a failure can also be traced to
    // its processor.
    publishUniqueId(result);
}
