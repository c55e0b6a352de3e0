/*
 * Flashes enclosure processor firmware, to one processor directly or to those behind a controller
 * or storage system. The visit on a processor gathers the arguments, pauses background activity
 * and calls flashOne, which finds the product's row in the flash table and makes a worker for it.
 * A product in activate mode goes through flashAndActivate, which downloads, resets, waits and
 * searches in that order; for other modes the worker runs in the calling thread. The visits on an
 * array controller and a storage system leave the work to FlashBehindController.
 */
#include "operations/flash/WriteFlashSEPFirmware.h"

#include "operations/flash/FlashBackgroundActivity.h"
#include "operations/flash/FlashBehindController.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/LogFlashMessage.h"
#include "operations/flash/MakeSEPFlashWorker.h"
#include "operations/flash/SEPFlashCapability.h"
#include "operations/flash/SEPFlashTable.h"
#include "operations/flash/WriteFlashSEPFirmwareFilter.h"

#include "operations/discovery/SEPProductId.h"

#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "foundation/Synchronization/ThreadHandle.h"
#include "platform/kernel/LastError.h"
#include "schema/ArrayController.h"
#include "schema/SEP.h"
#include "schema/StorageSystem.h"

namespace Operations {
namespace {

constexpr unsigned char kLevel = 2;
// One processor is always given this long to come back, whatever its product's own wait.
constexpr uint32_t kSingleResetWaitMs = 135000;

// A device flash error does not end the sequence: the reset and the search still follow it. Other
// failures stop it with the result at hand.
bool goesOnAfterFlash(const Core::OperationReturn &result)
{
    return result.IsSuccess() || result.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

// The download on a thread of its own, then, when asked and the processor has judged the image,
// its activation, the wait and the search for it.
Core::OperationReturn flashAndActivate(SEPFlashThreadable &worker, bool resetChoice)
{
    Common::Synchronization::ThreadHandle thread;
    if (!thread.start(worker)) {
        // Without a thread there is nothing to join, so the system's error is noted in the worker,
        // whose result then tells the caller about it.
        worker.notStarted(kernel::lastError());
        return worker.getResult();
    }
    // The worker's result is read only after the join, since until then the thread may still be
    // writing it.
    thread.join();
    Core::OperationReturn result = worker.getResult();
    if (!resetChoice || !goesOnAfterFlash(result))
        return result;
    worker.reset();
    result = worker.getResult();
    if (!goesOnAfterFlash(result))
        return result;
    logFlashMessage(kLevel, "Waiting for the SEP to come back online after reset");
    // 135000 ms is 2 minutes 15 seconds, during which the calling thread blocks. A search made
    // before the processor is back would miss it.
    Common::sleep(kSingleResetWaitMs);
    worker.rediscover();
    return worker.getResult();
}

Core::OperationReturn flashOne(Schema::SEP &sep, const SEPFlashImage &image, bool resetChoice)
{
    // Declared before the worker and so destroyed after it: the row handed to the worker stays
    // valid for the worker's whole life.
    SEPFlashTable table;
    buildSEPFlashTable(table);
    const Core::DevicePtr device = sep.GetSharedThis();
    const Common::string productId = SEPProductId::normalize(device);
    SEPFlashTable::iterator row = table.find(productId);
    if (row == table.end())
        return Core::OperationReturn();
    logFlashMessage(kLevel, "Flash started");
    std::unique_ptr<SEPFlashThreadable> worker = makeSEPFlashWorker(device, productId, row->second, image);
    if (row->second.getMode() == FlashProductInfo::kModeActivate)
        return flashAndActivate(*worker, resetChoice);
    (*worker)();
    return worker->getResult();
}

} // namespace

WriteFlashSEPFirmware::WriteFlashSEPFirmware() : Core::DeviceOperation(7)
{
}

Common::string WriteFlashSEPFirmware::GetName()
{
    return OPERATION_WRITE_FLASH_SEP_FIRMWARE;
}

int WriteFlashSEPFirmware::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlashSEPFirmware::pFilterImpl() const
{
    return Core::FilterPtr(new WriteFlashSEPFirmwareFilter());
}

Core::CapabilityPtr WriteFlashSEPFirmware::GetCapability(Core::DevicePtr device)
{
    return describeSEPFlashArguments(device);
}

Core::OperationReturn WriteFlashSEPFirmware::Visit(Schema::SEP &sep)
{
    Core::OperationReturn result;
    // This check and the reading of the image report into the same result, so a failure of either
    // returns before background activity is touched.
    checkSEPFlashImagePresent(*this, result);
    const bool resetChoice = readSEPFlashChoice(*this, ATTR_NAME_RESET_SEP, ATTR_VALUE_RESET_SEP_TRUE);
    const bool hotPlugChoice =
        readSEPFlashChoice(*this, ATTR_NAME_DISABLE_HOTPLUG_EVENTS, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    const SEPFlashImage image = readSEPFlashImage(*this, result);
    if (!result.IsSuccess())
        return result;
    pauseBackgroundActivityForFlash(sep, hotPlugChoice);
    // The flash runs between the pause and the resume, and both get the same hot-plug choice, so
    // that the resume matches what was paused.
    result = flashOne(sep, image, resetChoice);
    if (result.IsSuccess())
        resumeBackgroundActivityAfterFlash(sep, hotPlugChoice);
    return result;
}

Core::OperationReturn WriteFlashSEPFirmware::Visit(Schema::ArrayController &controller)
{
    return FlashBehindController(*this, controller, controller, controller).run();
}

Core::OperationReturn WriteFlashSEPFirmware::Visit(Schema::StorageSystem &storageSystem)
{
    return FlashBehindController(*this, storageSystem, storageSystem, storageSystem).run();
}

} // namespace Operations
