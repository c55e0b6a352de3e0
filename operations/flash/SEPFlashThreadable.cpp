#include "operations/flash/SEPFlashThreadable.h"

#include "operations/flash/LogFlashMessage.h"

#include "operations/common/RunScsiCommand.h"

#include "core/Vocabulary.h"
#include "schema/SEP.h"
#include "transport/FlashSEPFirmware.h"

namespace {

constexpr unsigned char kLevel = 2;

} // namespace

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

void SEPFlashThreadable::publishUniqueId(Core::OperationReturn &into) const
{
    PublishAttribute(into, Core::Attribute(ATTR_NAME_UNIQUE_ID, uniqueId_));
}

void SEPFlashThreadable::download(FlashSEPFirmware &command)
{
    logFlashMessage(kLevel, "Flash started");
    Operations::runScsiCommand(command, sepDevice_, result);
}

void SEPFlashThreadable::downloadAlone(int32_t selector, uint32_t chunkSize)
{
    FlashSEPFirmware command(selector, image, imageSize, chunkSize);
    download(command);
    logFlashMessage(kLevel, result.IsSuccess() ? "Flash succeeded" : "Flash failed");
    publishUniqueId(result);
}
