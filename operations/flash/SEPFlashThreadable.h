#pragma once

#include "core/AttributePublisher.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "foundation/String.h"
#include "foundation/Synchronization/Threadable.h"
#include "transport/FlashSEPFirmware.h"

#include <cstdint>

class SEPRescanTable;
class SRecordBlocks;

namespace Schema {
class SEP;
}

// Writes a firmware image into one enclosure processor, on a thread of its own or in line. The
// outcome collects in the worker's result; device failures never throw. What the worker needs of
// the tree (the processor's facet and unique id) is taken at construction, on the caller's thread,
// so the body never takes the tree lock that the caller holds while it waits. The image is not
// owned: the caller keeps it alive and unchanged until the worker is destroyed.
//
// Calling order: construct; the body; getResult; for a processor activated by a reset, when the
// caller decides to reset: reset, getResult, the caller's wait and rescan, rediscover, getResult.
// reset and rediscover run on the caller's thread. The processors looked for after one rescan share
// that rescan's table, so the controller is asked about each of its entries once.
class SEPFlashThreadable : public Common::Synchronization::Threadable, public Core::AttributePublisher {
public:
    ~SEPFlashThreadable() override;

    void operator()() override {}
    virtual void reset() {}
    virtual void rediscover(SEPRescanTable & /*rescan*/) {}
    // After a rescan of this processor alone.
    void rediscover();

    // The body never ran: its thread could not start (the system's error code). The result is a
    // failure that names it, so that neither reset nor rediscover sends anything to the processor.
    void notStarted(std::uint32_t systemError);

    Core::OperationReturn getResult() const { return result; }
    // The image's S-record blocks as cut and checked once for all the workers of one flash, so
    // that no worker reads the image again; the caller keeps them alive as long as the worker.
    void shareBlocks(const SRecordBlocks *blocks) { blocks_ = blocks; }

protected:
    // A device that is not an enclosure processor has no facet: its download fails without
    // sending anything.
    SEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId, const unsigned char *image,
                       uint32_t imageSize);

    Schema::SEP *sepDevice() const { return sepDevice_; }
    void publishUniqueId(Core::OperationReturn &into) const;
    // Logs "Flash started" and runs the download into the result. An image that the download
    // refuses (empty, or S-record text not whole) is refused before anything is sent with
    // ATTR_VALUE_STATUS_ARGUMENT_INVALID, naming ATTR_NAME_BUFFER_SIZE for an empty image and
    // ATTR_NAME_BUFFER_ADDRESS for any other: the caller's fault, not a communication error.
    void download(FlashSEPFirmware &command);
    // The whole flash of a processor that needs no activation: the download, the log line of its
    // outcome, and the processor's unique id in the result whatever the outcome.
    void downloadAlone(FlashSEPFirmware::Selector selector, uint32_t chunkSize);

    Core::OperationReturn result;
    Core::DevicePtr sep;
    Common::string productId;
    const unsigned char *image;
    uint32_t imageSize;

private:
    Schema::SEP *sepDevice_;
    Common::string uniqueId_;
    const SRecordBlocks *blocks_ = nullptr;
};
