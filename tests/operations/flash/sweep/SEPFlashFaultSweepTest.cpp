/*
 * Flashes one processor of each download mode without faults, then repeats the flash with one
 * logged request failing at a time, in several ways. The log of the good run names the requests to
 * fail, and its final processor state is the measure for any run that reports success. Runs that
 * report failure are checked for activations that should not have followed and for the attributes
 * of the answer. This relies on a faulted run sending the same requests as the good one up to the
 * fault, so that an index means the same request in both logs.
 */
#include "operations/flash/FlashScene.h"
#include "tests/support/SweepIndexes.h"

#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace FlashScene;

constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kActivateMode = 0x0F;
constexpr std::size_t kSpreadIndexes = 12;

// One processor of each download mode behind one controller.
constexpr char kProcessors[] =
    R"({"name": "activate", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"},
       {"name": "srecord", "number": 2, "productId": "Qev26", "firmwareRevision": "1.20"},
       {"name": "append", "number": 3, "productId": "W960", "firmwareRevision": "1.20"},
       {"name": "offsets", "number": 4, "productId": "QUARN EXP Card", "firmwareRevision": "1.20"})";

// The name and number must match an entry of kProcessors: the number selects the device to flash,
// the name its simulated state.
struct Product {
    const char *sep;
    int number;
    OstrelSim::ImageFormat format;
    // Whether a flash error of the download publishes the processor's failure information.
    bool failureInformation;
};

// LibraryError is tried on any swept request, the other kinds only on control requests.
enum class FaultKind { LibraryError, FlashError, InvalidField, UnitAttention, CommandStatus };

struct Kind {
    const char *name;
    FaultKind kind;
};

const Kind kinds[] = {
    {"library error", FaultKind::LibraryError},           {"CHECK CONDITION 5/0x2C", FaultKind::FlashError},
    {"CHECK CONDITION 5/0x24", FaultKind::InvalidField},  {"CHECK CONDITION 6/0x29", FaultKind::UnitAttention},
    {"failing command status", FaultKind::CommandStatus},
};

// Builds what the failed request answers, without saying which request that is; failRequestAt adds
// the match. A scsiStatus of 2 is CHECK CONDITION, and the sense starts with sense key, additional
// sense code and qualifier.
OstrelSim::Fault faultOf(FaultKind kind)
{
    OstrelSim::Fault fault;
    switch (kind) {
    case FaultKind::LibraryError:
        fault.libraryStatus = 0x80000004;
        break;
    case FaultKind::FlashError:
        fault.scsiStatus = 2;
        // The last 5 is the failure information that the sweep later expects as additional status.
        fault.sense = {5, 0x2C, 0, 5};
        break;
    case FaultKind::InvalidField:
        fault.scsiStatus = 2;
        fault.sense = {5, 0x24, 0, 0};
        break;
    case FaultKind::UnitAttention:
        fault.scsiStatus = 2;
        fault.sense = {6, 0x29, 0, 0};
        break;
    case FaultKind::CommandStatus:
        fault.commandStatus = 4;
        break;
    }
    return fault;
}

// Lets the calls of the logged request's function before it through, then fails that request.
void failRequestAt(const std::vector<OstrelSim::LogEntry> &log, std::size_t index, FaultKind kind)
{
    // Faults match by function, not by position in the log, so the index is turned into a count of
    // earlier calls of the same function. With functions A, B, A, A and index 3, two calls of A
    // come before, and the third one fails.
    const OstrelSim::Function function = log[index].function;
    uint32_t before = 0;
    for (std::size_t i = 0; i < index; ++i)
        before += log[i].function == function ? 1 : 0;
    OstrelSim::Fault pass;
    pass.match.function = function;
    pass.commandStatus = 0;
    pass.times = before;
    // Injected ahead of the real fault, as both match the same function and this one has to use up
    // the earlier calls.
    OstrelSim::injectFault(pass);
    OstrelSim::Fault fault = faultOf(kind);
    fault.match.function = function;
    OstrelSim::injectFault(fault);
}

// The low five bits of the second CDB byte hold the WRITE BUFFER mode: 0x0E counts as a transfer,
// 0x0F as an activation. A CDB too short to hold a mode is neither.
bool isTransfer(const OstrelSim::LogEntry &entry)
{
    return entry.function == OstrelSim::Function::ControlObject && entry.opcode == kWriteBuffer &&
           entry.cdb.size() > 1 && (entry.cdb[1] & 0x1F) != kActivateMode;
}

bool isActivation(const OstrelSim::LogEntry &entry)
{
    return entry.function == OstrelSim::Function::ControlObject && entry.opcode == kWriteBuffer &&
           entry.cdb.size() > 1 && (entry.cdb[1] & 0x1F) == kActivateMode;
}

// Whether an activation reached the processor after the failed request, when that request was a
// transfer of the image.
bool activatedAfterFailedTransfer(const std::vector<OstrelSim::LogEntry> &log, std::size_t failed)
{
    // A faulted run may have logged fewer requests than the good one, so the index is checked
    // before it is used.
    if (failed >= log.size() || !isTransfer(log[failed]))
        return false;
    for (std::size_t i = failed + 1; i < log.size(); ++i) {
        if (isActivation(log[i]))
            return true;
    }
    return false;
}

class SEPFlashFaultSweep : public ::testing::TestWithParam<Product> {
protected:
    // The log is cleared after discovery, so index 0 is the first request of the flash itself.
    // Faults are also cleared only after discovery, so one left over from an earlier run would
    // still meet the discovery requests.
    static void discover()
    {
        discoverForFlash(kProcessors);
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
    }

    Core::OperationReturn flash()
    {
        Common::RecordingClock clock;
        return perform(processor(GetParam().number), flashOperation(), imageArguments(image));
    }

    // Revision 2.00 differs from the 1.20 that the processors start with, so the state shows
    // whether the image was activated.
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("2.00", GetParam().format, 5000);
};

// A success only when the processor ends as a flash without faults leaves it; no activation of an
// image that was not wholly sent, except the reset after a flash error that the processor itself
// reported; the additional status only with a device flash error, the download's failure
// information where the worker publishes it, and the processor's id with every flash error.
TEST_P(SEPFlashFaultSweep, NoFaultIsReportedAsSuccess)
{
    const Product &product = GetParam();
    discover();
    ASSERT_EQ(flash().GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // State and log are copied, because each later run discovers the devices again and clears the
    // log.
    const OstrelSim::SepState good = *OstrelSim::sepState(product.sep);
    const std::vector<OstrelSim::LogEntry> goodLog = OstrelSim::requestLog();
    ASSERT_FALSE(goodLog.empty());
    const std::string uniqueId = processor(product.number)->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str();

    std::size_t runs = 0;
    std::size_t falseSuccesses = 0;
    // A swept control request gives five runs, any other request one: seven control requests and
    // three others make 7 * 5 + 3 = 38 runs.
    for (const std::size_t index : sweep::indexesToSweep(goodLog.size(), kSpreadIndexes)) {
        for (const Kind &kind : kinds) {
            // Only the library status of a call other than a control request counts.
            if (goodLog[index].function != OstrelSim::Function::ControlObject && kind.kind != FaultKind::LibraryError)
                continue;
            SCOPED_TRACE("request " + std::to_string(index) + ", " + kind.name);
            discover();
            failRequestAt(goodLog, index, kind.kind);
            const Core::OperationReturn result = flash();
            const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
            // Has to happen before the next discover(), which sends its discovery requests before
            // it clears faults.
            OstrelSim::clearFaults();
            const OstrelSim::SepState state = *OstrelSim::sepState(product.sep);
            ++runs;

            if (result.IsSuccess()) {
                // The revision alone would not do: an extra activation or bytes still pending also
                // make the success a false one.
                const bool asGood = state.firmwareRevision == good.firmwareRevision &&
                                    state.activations == good.activations && state.pendingBytes == good.pendingBytes;
                falseSuccesses += asGood ? 0 : 1;
                EXPECT_TRUE(asGood) << "reported success, running " << state.firmwareRevision;
                continue;
            }
            // A flash error is left out because the reset that follows it is expected to reach the
            // processor.
            if (kind.kind != FaultKind::FlashError) {
                EXPECT_FALSE(activatedAfterFailedTransfer(log, index)) << "an image not wholly sent was activated";
                EXPECT_EQ(state.refusedImages, 0u);
            }
            const Attributes attributes = attributesOf(result);
            const bool flashError = result.GetAttribute(ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR;
            // Checked in one direction only: a device flash error may come without an additional
            // status, as for the products that do not publish failure information.
            if (attributes.count(ATTR_NAME_ADDITIONAL_STATUS) != 0) {
                EXPECT_TRUE(flashError);
            }
            if (kind.kind == FaultKind::FlashError && isTransfer(goodLog[index]) && product.failureInformation) {
                // The failure information 5, with bit 31 when the processor was not found again.
                const auto published = attributes.find(ATTR_NAME_ADDITIONAL_STATUS);
                // Asserted, not just expected, since the iterator is dereferenced next. Bit 31
                // added to 5 gives 2147483648 + 5 = 2147483653.
                ASSERT_NE(published, attributes.end());
                EXPECT_TRUE(published->second == "5" || published->second == "2147483653") << published->second;
            }
            if (flashError) {
                const auto id = attributes.find(ATTR_NAME_UNIQUE_ID);
                ASSERT_NE(id, attributes.end());
                EXPECT_EQ(id->second, uniqueId);
            }
        }
    }
    std::cout << product.sep << ": " << goodLog.size() << " requests, " << runs << " runs, " << falseSuccesses
              << " false successes\n";
}

// The processor's name becomes the suffix of the test name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(DownloadModes, SEPFlashFaultSweep,
                         ::testing::Values(Product{"activate", 1, OstrelSim::ImageFormat::Binary, true},
                                           Product{"srecord", 2, OstrelSim::ImageFormat::SRecord, true},
                                           Product{"append", 3, OstrelSim::ImageFormat::Binary, false},
                                           Product{"offsets", 4, OstrelSim::ImageFormat::Binary, false}),
                         [](const ::testing::TestParamInfo<Product> &info) { return std::string(info.param.sep); });

} // namespace
