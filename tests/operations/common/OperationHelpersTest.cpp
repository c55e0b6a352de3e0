/*
 * Exercises the helpers that run a command and record its outcome in an operation result, without
 * any real transport. A scripted device answers each request with preset status and sense values
 * and counts the requests, while a minimal command supplies a fixed CDB. The tests then read the
 * result's attributes to tell apart success, a skipped command, a library failure, a device
 * failure and a failure that a status row renames. Another test covers how command pointers travel
 * as attribute values.
 */
#include "operations/common/PerformScsiCommand.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "transport/BmicCommand.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(OperationHelpersTest, SetArgumentStatusNamesTheArgument)
{
    Core::OperationReturn result;
    Operations::SetArgumentStatus(Common::string(ATTR_VALUE_STATUS_ARGUMENT_MISSING),
                                  Common::string("ATTR_NAME_UNIQUE_ID"), result);
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_ARGUMENT_NAME).c_str(), "ATTR_NAME_UNIQUE_ID");
}

// A facet that answers every request with one scripted outcome and counts what it was sent.
class ScriptedFacet : public SCSIDevice {
public:
    // A library failure returns before the SCSI fields are filled in, as the request never reached
    // a device. Otherwise the SCSI status alone decides the return value; the command status is
    // only passed on.
    bool send(ScsiRequest &request) override
    {
        ++sends;
        request.libraryStatus = libraryStatus;
        if (libraryStatus != 0)
            return false;
        request.commandStatus = commandStatus;
        request.scsiStatus = scsiStatus;
        // In fixed-format sense data the key sits in byte 2, the ASC in byte 12 and the ASCQ in
        // byte 13. The 18 bytes reported as returned cover all three.
        request.sense[2] = senseKey;
        request.sense[12] = asc;
        request.sense[13] = ascq;
        request.senseReturned = scsiStatus == 0 ? 0 : 18;
        return scsiStatus == 0;
    }
    uint32_t getMaxTransferLength() override { return 0; }
    bool rescan() override { return false; }

    int sends = 0;
    // With the defaults left at zero the facet reports success, so a test sets only the values its
    // failure needs.
    uint32_t libraryStatus = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    uint8_t senseKey = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

class TestUnitReadyLike : public ScsiCommand {
protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override
    {
        // Six zero bytes form a TEST UNIT READY command. Static storage keeps them in place after
        // this method returns.
        static const unsigned char cdb[6] = {};
        request.cdb = cdb;
        request.cdbLength = sizeof cdb;
        request.direction = 4;
        return device.send(request);
    }
};

// The order is shared with the expected texts in ADeviceFailureShowsTheScsiOutcome, which are
// matched by index.
const char *const scsiOutcomeNames[] = {ATTR_NAME_SCSI_COMMAND_STATUS, ATTR_NAME_SCSI_STATUS, ATTR_NAME_SCSI_SENSE_KEY,
                                        ATTR_NAME_SCSI_ASC, ATTR_NAME_SCSI_ASCQ};

TEST(OperationHelpersTest, PerformScsiCommandSendsOnceAndLeavesSuccessAlone)
{
    ScriptedFacet facet;
    TestUnitReadyLike command;
    Core::OperationReturn result;
    EXPECT_TRUE(Operations::PerformScsiCommand(command, facet, result));
    EXPECT_EQ(facet.sends, 1);
    EXPECT_TRUE(result.IsSuccess());
    EXPECT_FALSE(result.HasAttribute(ATTR_NAME_LOW_LEVEL_STATUS));
}

// An earlier failure in the result suppresses the command. The helper still returns true, so its
// return value does not prove that anything was sent; the status already present is kept.
TEST(OperationHelpersTest, PerformScsiCommandSendsNothingAfterAFailure)
{
    ScriptedFacet facet;
    TestUnitReadyLike command;
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_ARGUMENT_INVALID)};
    EXPECT_TRUE(Operations::PerformScsiCommand(command, facet, result));
    EXPECT_EQ(facet.sends, 0);
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
}

TEST(OperationHelpersTest, ALibraryFailureShowsItsCodeAndNoScsiOutcome)
{
    ScriptedFacet facet;
    facet.libraryStatus = 0x80000004;
    TestUnitReadyLike command;
    Core::OperationReturn result;
    EXPECT_FALSE(Operations::PerformScsiCommand(command, facet, result));
    // The code is shown as a signed 32-bit decimal: 0x80000004 is 2147483652, and subtracting
    // 4294967296 gives -2147483644.
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_LOW_LEVEL_STATUS).c_str(), "-2147483644");
    for (const char *name : scsiOutcomeNames)
        EXPECT_FALSE(result.HasAttribute(name)) << name;
    // For a library failure the status text comes from the command itself, not from the generic
    // failure value.
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), command.getStatusName());
    EXPECT_FALSE(result.IsSuccess());
}

TEST(OperationHelpersTest, ADeviceFailureShowsTheScsiOutcome)
{
    ScriptedFacet facet;
    facet.commandStatus = 1;
    facet.scsiStatus = 2;
    facet.senseKey = 5;
    facet.asc = 0x24;
    facet.ascq = 1;
    TestUnitReadyLike command;
    Core::OperationReturn result;
    EXPECT_FALSE(Operations::PerformScsiCommand(command, facet, result));
    EXPECT_EQ(facet.sends, 1);
    // The values appear in decimal, so ASC 0x24 reads "36".
    const char *const texts[] = {"1", "2", "5", "36", "1"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(result.GetAttribute(scsiOutcomeNames[i]).c_str(), texts[i]) << scsiOutcomeNames[i];
    EXPECT_FALSE(result.HasAttribute(ATTR_NAME_LOW_LEVEL_STATUS));
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_FAILURE);
}

// Never sent in these tests; it only provides a BmicCommand whose address can be compared.
class NothingToSend : public BmicCommand {
protected:
    bool issue(BMICDevice &, BmicRequest &) override { return false; }
};

// Raw reads take their command as an argument value; only the exact pointer type reads back.
TEST(OperationHelpersTest, CommandArgumentsReadBackOnlyAsTheirOwnType)
{
    NothingToSend bmic;
    TestUnitReadyLike scsi;
    // The casts to the base pointer choose the type under which the value is stored, which is the
    // type it has to be read back as.
    const Core::AttributeValue bmicValue(static_cast<BmicCommand *>(&bmic));
    const Core::AttributeValue scsiValue(static_cast<ScsiCommand *>(&scsi));
    const Core::AttributeValue text(Common::string("0x1234"));
    EXPECT_EQ(bmicValue.AsBmicCommand(), &bmic);
    EXPECT_EQ(bmicValue.AsScsiCommand(), nullptr);
    EXPECT_EQ(scsiValue.AsScsiCommand(), &scsi);
    EXPECT_EQ(scsiValue.AsBmicCommand(), nullptr);
    EXPECT_EQ(text.AsBmicCommand(), nullptr);
    EXPECT_EQ(text.AsScsiCommand(), nullptr);
    // Two values built from the same command pointer compare equal.
    EXPECT_TRUE(bmicValue == Core::AttributeValue(static_cast<BmicCommand *>(&bmic)));
}

// A status row may call a failed transfer a success: the outcome stays in the result, and the
// answer follows the status text.
TEST(OperationHelpersTest, AStatusRowCanTurnAFailureIntoSuccess)
{
    // The row matches command status 1, SCSI status 2, sense key 6 and ASC 0x29. The facet leaves
    // its ASCQ at 0 and the row still applies, so 0xFF accepts any ASCQ.
    SCSIStatus::addStatusRow(1, 2, 6, 0x29, 0xFF, ATTR_VALUE_STATUS_SUCCESS);
    ScriptedFacet facet;
    facet.commandStatus = 1;
    facet.scsiStatus = 2;
    facet.senseKey = 6;
    facet.asc = 0x29;
    TestUnitReadyLike command;
    Core::OperationReturn result;
    EXPECT_TRUE(Operations::PerformScsiCommand(command, facet, result));
    EXPECT_TRUE(result.IsSuccess());
    // The transfer's details remain although the status now says success: ASC 0x29 reads "41".
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str(), "41");
}

} // namespace
