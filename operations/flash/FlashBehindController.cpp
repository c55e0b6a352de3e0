/*
 * Carries out one processor flash from argument checks to the combined result. run() drives the
 * stages in a fixed order: check, select the processors, pause, prepare the product's table row,
 * make the workers, then flash serially or in batches. The stages pass their data on through
 * members: seps_ feeds workers_, product_ decides about pause and reset, and result_ gathers
 * failures. Downloads and resets are done by the workers; this code decides their order, the waits
 * between them and which results count.
 */
#include "operations/flash/FlashBehindController.h"

#include "operations/flash/FlashBackgroundActivity.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/LogFlashMessage.h"
#include "operations/flash/MakeSEPFlashWorker.h"
#include "operations/flash/SEPRescanTable.h"
#include "operations/flash/SEPProductKinds.h"

#include "operations/discovery/SEPProductId.h"
#include "operations/common/SetArgumentStatus.h"

#include "core/DeviceFinder.h"
#include "core/NumericAttributeOrder.h"
#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "foundation/NumberText.h"
#include "foundation/Synchronization/ThreadList.h"
#include "platform/kernel/LastError.h"
#include "schema/Vocabulary.h"
#include "transport/QRIVScan.h"

namespace Operations {
namespace {

constexpr unsigned char kLevel = 2;
// Given to enclosure products only, before a reset.
constexpr uint32_t kEnclosureResetPauseMs = 2000;
// Used when the caller sets no batch bound.
constexpr unsigned short kEnclosureBatchSize = 8;

Core::DeviceFinder processorFinder(Core::Device &device)
{
    Core::DeviceFinder finder(device.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    return finder;
}

} // namespace

FlashBehindController::FlashBehindController(const Core::DeviceOperation &operation, Core::Device &device,
                                             BMICDevice &bmic, SCSIDevice &scsi)
    : operation_(operation), device_(device), bmic_(bmic), scsi_(scsi), product_(SEP_PRODUCT_UNKNOWN)
{
}

FlashBehindController::~FlashBehindController() = default;

Core::OperationReturn FlashBehindController::run()
{
    checkArguments();
    resetChoice_ = readSEPFlashChoice(operation_, ATTR_NAME_RESET_SEP, ATTR_VALUE_RESET_SEP_TRUE);
    hotPlugChoice_ =
        readSEPFlashChoice(operation_, ATTR_NAME_DISABLE_HOTPLUG_EVENTS, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    serial_ = operation_.GetArgument(ATTR_NAME_FLASH_TYPE) == ATTR_VALUE_FLASH_TYPE_SERIAL;
    // Reading the image can put a failure into result_ too, so the test below covers the
    // arguments, the image and the numbers together.
    image_ = readSEPFlashImage(operation_, result_);
    checkNumbers();
    if (!result_.IsSuccess())
        return result_;
    select();
    if (!result_.IsSuccess())
        return result_;
    // product_ stays unknown when the processors were chosen by unique id or no processor matched
    // the product. Such a run is neither paused nor reset.
    if (productKnown())
        pauseBackgroundActivityForFlash(bmic_, hotPlugChoice_);
    buildSEPFlashTable(table_);
    // Must come before makeWorkers: it may sort seps_, whose order becomes the order of the
    // workers, and it may change the reset wait in the row.
    if (productRow() != nullptr)
        prepareProduct(table_[product_]);
    makeWorkers();
    if (serial_) {
        // The serial path leaves reporting to this call, while the parallel path reports for
        // itself because its reset decision needs the combined result.
        if (!flashSerially())
            reportFailures();
    } else {
        flashInParallel();
    }
    if (result_.IsSuccess() && productKnown())
        resumeBackgroundActivityAfterFlash(bmic_, hotPlugChoice_);
    return result_;
}

// Missing arguments are named in order, the last one standing; a product and unique ids together
// replace all of that with one failure.
void FlashBehindController::checkArguments()
{
    checkSEPFlashImagePresent(operation_, result_);
    const bool byUniqueId = operation_.HasArgument(ATTR_NAME_UNIQUE_ID);
    // The unknown product text counts as no product at all, so together with unique ids it is not
    // a conflict.
    const bool byProduct = operation_.HasArgument(ATTR_NAME_PRODUCT_ID) &&
                           operation_.GetArgument(ATTR_NAME_PRODUCT_ID) != SEP_PRODUCT_UNKNOWN;
    if (!byUniqueId && !byProduct)
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result_);
    if (byUniqueId && byProduct) {
        result_ = Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE);
        Core::AttributePublisher::PublishAttribute(
            result_, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON,
                                     ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION));
    }
}

// A batch bound or a wait that its type cannot hold would silently become another number.
void FlashBehindController::checkNumbers()
{
    // The parsed value is not kept: batchSize and prepareProduct convert the arguments again and
    // rely on the bounds checked here.
    uint64_t value = 0;
    readSEPFlashNumber(operation_, ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, UINT16_MAX, value, result_);
    // The wait is given in seconds and later multiplied by 1000 in 32 bits. The bound is 2147483,
    // which gives 2147483000 and still fits; 2147484 would overflow.
    readSEPFlashNumber(operation_, ATTR_NAME_RESCAN_DELAY, INT32_MAX / 1000, value, result_);
}

void FlashBehindController::select()
{
    const Common::string productId = operation_.GetArgument(ATTR_NAME_PRODUCT_ID);
    if (!operation_.HasArgument(ATTR_NAME_PRODUCT_ID) || productId == SEP_PRODUCT_UNKNOWN) {
        selectByUniqueIds();
        return;
    }
    Core::DeviceFinder finder = processorFinder(device_);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_PRODUCT_ID, productId));
    finder.FindAll(seps_, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Taken from the first match in normalized form, the form in which makeWorkers also looks up
    // table rows. Without a match product_ keeps its unknown value.
    if (!seps_.empty())
        product_ = SEPProductId::normalize(*seps_.begin());
}

void FlashBehindController::selectByUniqueIds()
{
    // The argument may occur several times, once per processor, so the arguments are walked
    // instead of asking for a single value. The processors keep the order of the arguments.
    for (auto it = operation_.BeginArguments(); it != operation_.EndArguments(); ++it) {
        if ((*it).first != Core::DeviceOperation::ACTION_ABSOLUTE || (*it).second.first != ATTR_NAME_UNIQUE_ID)
            continue;
        Core::DeviceFinder finder = processorFinder(device_);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, (*it).second.second));
        Core::DevicePtr sep = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        if (sep.get() == nullptr) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result_);
            // One id without a processor ends the whole operation: run() sees the failure and
            // returns before the pause and before any worker exists.
            return;
        }
        seps_.push_back(sep);
    }
}

// A bound from the caller wins over the defaults, and 0 means no bound. Otherwise enclosure
// products go in batches of eight and other products all in one batch.
unsigned short FlashBehindController::batchSize() const
{
    if (operation_.HasArgument(ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE))
        return Common::toUInt16(operation_.GetArgument(ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE));
    if (isSEPEnclosureProduct(product_))
        return kEnclosureBatchSize;
    return static_cast<unsigned short>(seps_.size());
}

bool FlashBehindController::productKnown() const
{
    return product_ != SEP_PRODUCT_UNKNOWN;
}

// The pointer leads into table_, so it stays valid while the row is there. Null means an unknown
// product or one without a row, and both flash paths then skip the reset.
const FlashProductInfo *FlashBehindController::productRow()
{
    if (!productKnown())
        return nullptr;
    SEPFlashTable::iterator row = table_.find(product_);
    return row == table_.end() ? nullptr : &row->second;
}

void FlashBehindController::prepareProduct(FlashProductInfo &row)
{
    // From seconds to milliseconds, the unit that Common::sleep gets: an argument of 30 replaces
    // the row's wait with 30000.
    if (operation_.HasArgument(ATTR_NAME_RESCAN_DELAY))
        row.setResetWait(Common::toInt32(operation_.GetArgument(ATTR_NAME_RESCAN_DELAY)) * 1000);
    // Below 2 the processors stay in the order in which the search found them.
    if (row.getSortBeforeFlash() < 2)
        return;
    if (isSEPBladeProduct(product_))
        Common::sort(seps_.begin(), seps_.end(), Core::NumericAttributeOrder(ATTR_NAME_DEVICE_NUMBER, 0));
    else
        Common::sort(seps_.begin(), seps_.end(), Core::NumericAttributeOrder(ATTR_NAME_BOX, 1));
}

// A processor of a product without a row gets no worker and is not reported. The image is read
// as S-record text once for all of them; a binary image simply does not read whole.
void FlashBehindController::makeWorkers()
{
    blocks_.emplace(std::span<const unsigned char>(image_.bytes, image_.size));
    for (const Core::DevicePtr &sep : seps_) {
        const Common::string productId = SEPProductId::normalize(sep);
        SEPFlashTable::iterator row = table_.find(productId);
        if (row == table_.end())
            continue;
        workers_.push_back(makeSEPFlashWorker(sep, productId, row->second, image_));
        workers_.back()->shareBlocks(&*blocks_);
    }
}

// Every worker runs, also after a failure. The reset decision sees the operation's outcome so
// far, so once a worker has failed the ones after it are flashed but not activated.
bool FlashBehindController::flashSerially()
{
    logFlashMessage(kLevel, "Serial flash started");
    // Holds the latest download failure for the reset decision. result_ cannot serve here, because
    // worker failures reach it only in reportFailures, after the loop.
    Core::OperationReturn running;
    bool answer = true;
    const FlashProductInfo *row = productRow();
    for (const std::unique_ptr<SEPFlashThreadable> &worker : workers_) {
        (*worker)();
        if (!worker->getResult().IsSuccess()) {
            running = worker->getResult();
            answer = false;
        }
        if (row == nullptr || !resetChoice_ || !isSEPResetAllowed(table_, product_, running))
            continue;
        resetAndFindAgain(*worker, *row);
        // A failure during reset or rediscovery makes the answer false but does not enter running,
        // so on its own it does not keep later processors from being reset.
        if (!worker->getResult().IsSuccess())
            answer = false;
    }
    return answer;
}

void FlashBehindController::resetAndFindAgain(SEPFlashThreadable &worker, const FlashProductInfo &row)
{
    // The order matters: the processor needs time to come back after its reset, and the controller
    // must rescan before the search can find it again.
    waitBeforeEnclosureReset();
    worker.reset();
    waitAndRescan(row);
    worker.rediscover();
}

void FlashBehindController::flashInParallel()
{
    logFlashMessage(kLevel, "Parallel flash started");
    const unsigned short size = batchSize();
    Common::Synchronization::ThreadList batch;
    // Starts at 1 so that the remainder is 0 exactly when a batch is full. A worker whose thread
    // did not start counts as well.
    unsigned counter = 1;
    for (const std::unique_ptr<SEPFlashThreadable> &worker : workers_) {
        auto thread = std::make_unique<Common::Synchronization::ThreadHandle>();
        // A worker whose thread never started has sent nothing; its failure keeps the reset away
        // from its processor.
        if (thread->start(*worker))
            batch.add(thread.release());
        else
            worker->notStarted(kernel::lastError());
        // With 20 workers and a size of 8, the threads are joined after the 8th and the 16th
        // worker, and the last 4 after the loop. The size is tested first because a remainder by 0
        // is undefined.
        if (size != 0 && counter % size == 0) {
            batch.joinAll();
            batch.clear();
        }
        ++counter;
    }
    // Joins the last, partly filled batch, or everything when the size is 0. The results may be
    // read only after this, since the threads work on the workers until then.
    batch.joinAll();
    batch.clear();
    // Comes before the reset decision so that result_ already carries the download failures when
    // isSEPResetAllowed looks at it.
    reportFailures();
    const FlashProductInfo *row = productRow();
    if (row == nullptr || !resetChoice_ || !isSEPResetAllowed(table_, product_, result_))
        return;
    resetAllAndFindAgain(*row);
    // Collects the results once more, because the resets and the searches may have added failures
    // since the first report.
    reportFailures();
}

// Every worker is reset, also one whose download failed: its own rule decides whether it sends.
// After the one rescan every search shares its table: each entry is identified at most once.
void FlashBehindController::resetAllAndFindAgain(const FlashProductInfo &row)
{
    waitBeforeEnclosureReset();
    // All resets go out before the single wait and rescan. Ten processors thus cost one wait here,
    // where the serial path waits after each reset.
    for (const std::unique_ptr<SEPFlashThreadable> &worker : workers_)
        worker->reset();
    waitAndRescan(row);
    SEPRescanTable rescan;
    for (const std::unique_ptr<SEPFlashThreadable> &worker : workers_)
        worker->rediscover(rescan);
}

void FlashBehindController::waitBeforeEnclosureReset() const
{
    if (isSEPEnclosureProduct(product_))
        Common::sleep(kEnclosureResetPauseMs);
}

// The rescan is housekeeping: its outcome is not looked at.
void FlashBehindController::waitAndRescan(const FlashProductInfo &row)
{
    logFlashMessage(kLevel, "Waiting for the SEP to come back online after reset");
    // Blocks the calling thread for the table's wait, or for the caller's own delay if
    // prepareProduct stored one. Scanning sooner could miss processors that are still restarting.
    Common::sleep(static_cast<uint32_t>(row.getResetWait()));
    logFlashMessage(kLevel, "Scanning for the devices");
    QRIVScan scan;
    scan.execute(scsi_);
    logFlashMessage(kLevel, "Scan completed");
}

// The failed workers' own results, in worker order, replace the operation's result; with none
// the result stays as it is.
void FlashBehindController::reportFailures()
{
    Core::OperationReturnList failures;
    for (const std::unique_ptr<SEPFlashThreadable> &worker : workers_) {
        if (!worker->getResult().IsSuccess())
            failures.push_back(worker->getResult());
    }
    // Leaving here keeps an earlier failure list in place when a later call finds nothing new to
    // report.
    if (failures.empty())
        return;
    result_ = Core::OperationReturn(ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
    Core::AttributePublisher::PublishAttribute(
        result_, Core::Attribute(ATTR_NAME_OPERATION_RETURN_LIST, Core::AttributeValue(failures)), true);
}

} // namespace Operations
