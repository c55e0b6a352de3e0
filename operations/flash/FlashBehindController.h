#pragma once

#include "operations/flash/SEPFlashImage.h"
#include "operations/flash/SEPFlashTable.h"
#include "operations/flash/SEPFlashThreadable.h"

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "transport/SRecordBlocks.h"

#include <memory>
#include <optional>
#include <vector>

class BMICDevice;
class SCSIDevice;

namespace Operations {

// One perform of the processor flash on an array controller or a storage system: selects the
// processors (all of one product, or a list by unique id), makes one worker per processor of a
// flashable product, downloads serially or in parallel batches, and for a selected product pauses
// background activity, resets the processors, waits, rescans the controller, looks for them again
// and resumes. Failed processors are reported together in ATTR_NAME_OPERATION_RETURN_LIST. Runs
// under the tree lock that Perform holds; the workers' threads touch no device of the tree, and
// each batch is joined before the next starts. Everything lives as long as the perform.
class FlashBehindController {
public:
    FlashBehindController(const Core::DeviceOperation &operation, Core::Device &device, BMICDevice &bmic,
                          SCSIDevice &scsi);
    ~FlashBehindController();

    Core::OperationReturn run();

private:
    using Workers = std::vector<std::unique_ptr<SEPFlashThreadable>>;

    void checkArguments();
    void checkNumbers();
    void select();
    void selectByUniqueIds();
    unsigned short batchSize() const;
    bool productKnown() const;
    const FlashProductInfo *productRow();
    void prepareProduct(FlashProductInfo &row);
    void makeWorkers();
    bool flashSerially();
    void flashInParallel();
    void resetAndFindAgain(SEPFlashThreadable &worker, const FlashProductInfo &row);
    void resetAllAndFindAgain(const FlashProductInfo &row);
    void waitAndRescan(const FlashProductInfo &row);
    void waitBeforeEnclosureReset() const;
    void reportFailures();

    const Core::DeviceOperation &operation_;
    Core::Device &device_;
    BMICDevice &bmic_;
    SCSIDevice &scsi_;
    Core::OperationReturn result_;
    bool resetChoice_ = true;
    bool hotPlugChoice_ = true;
    bool serial_ = false;
    Common::string product_;
    Core::DeviceList seps_;
    SEPFlashTable table_;
    SEPFlashImage image_;
    // Cut and checked once for every worker; declared before them, so it outlives them.
    std::optional<SRecordBlocks> blocks_;
    Workers workers_;
};

} // namespace Operations
