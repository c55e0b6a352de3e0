/*
 * Checks how the outcome of a SCSI command or of a library call is turned into a status name by
 * looking it up in a list of rows. Outcome puts the result values in place without sending a
 * command, expectTexts compares the name and the "was it named" flag for a table of cases, and the
 * fixture puts the built-in rows back around its tests. Tests that need further rows register them
 * before they build their cases, and the order of registration matters because the first matching
 * row gives the name.
 */
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An outcome set by hand, as a command base would leave it.
class Outcome : public SCSIStatus {
public:
    // Clearing comes before setting, so the outcome holds just the given values. A case that names
    // no sense gets key, ASC and ASCQ 0.
    static Outcome reached(uint16_t commandStatus, uint8_t scsiStatus, uint8_t key = 0, uint8_t asc = 0,
                           uint8_t ascq = 0)
    {
        Outcome outcome;
        outcome.clearOutcome();
        outcome.setDeviceOutcome(commandStatus, scsiStatus, key, asc, ascq);
        return outcome;
    }
    static Outcome refused(uint32_t libraryStatus)
    {
        Outcome outcome;
        outcome.clearOutcome();
        outcome.setLibraryError(libraryStatus);
        return outcome;
    }
};

struct Case {
    const char *name;
    Outcome outcome;
    // False means that no row matched. The text is still checked then, because a fallback name is
    // returned in that case.
    bool named;
    const char *text;
};

void expectTexts(const Case *cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.hasStatusName(), c.named);
        EXPECT_STREQ(c.outcome.getStatusName(), c.text);
    }
}

// The rows are process-wide: each case starts from the built-in ones and leaves them so.
class SCSIStatusTest : public ::testing::Test {
protected:
    void SetUp() override { SCSIStatus::restoreBuiltInRowsForTests(); }
    void TearDown() override { SCSIStatus::restoreBuiltInRowsForTests(); }
};

TEST_F(SCSIStatusTest, BuiltInRowsClassifyTheOutcome)
{
    // Command status 2 counts as success even with sense 5/0x24/1, while the same check condition
    // under command status 1 matches no row. A sense key of 6 alone is enough to keep an otherwise
    // zero outcome from being the clean one. The fallback text equals that of command status 4, so
    // only the flag tells the two apart.
    const Case cases[] = {
        {"clean", Outcome::reached(0, 0), true, "ATTR_VALUE_STATUS_SUCCESS"},
        {"command status 2 with a check condition", Outcome::reached(2, 2, 5, 0x24, 1), true,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"command status 3", Outcome::reached(3, 0x28), true, "ATTR_VALUE_STATUS_SUCCESS"},
        {"command status 4", Outcome::reached(4, 0), true, "ATTR_VALUE_STATUS_FAILURE"},
        {"check condition no row names", Outcome::reached(1, 2, 5, 0x24, 0), false, "ATTR_VALUE_STATUS_FAILURE"},
        {"sense without a status", Outcome::reached(0, 0, 6), false, "ATTR_VALUE_STATUS_FAILURE"},
        {"library success row", Outcome::refused(0), true, "ATTR_VALUE_STATUS_SUCCESS"},
        {"unknown library error", Outcome::refused(0x8000000D), true, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"},
    };
    expectTexts(cases, std::size(cases));
}

TEST_F(SCSIStatusTest, RegisteredRowsMatchWithTheirWildcards)
{
    // 0xFFFF stands for any command status and 0xFF for any ASCQ, so 1/2/5/0x24/7 matches this
    // row, while ASC 0x25 matches neither of the two status rows.
    SCSIStatus::addStatusRow(0xFFFF, 2, 5, 0x24, 0xFF, "ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB");
    // The flash and write registrations write 0x00FF for "any command status".
    SCSIStatus::addStatusRow(0x00FF, 2, 5, 0x26, 0xFF, "ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST");
    SCSIStatus::addErrorRow(0x8000000C, "ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_UNDERRUN");

    // The outcome 2/2/5/0x24/0 fits both the built-in row for command status 2 and the first row
    // added above. Getting success shows that added rows are searched after the built-in ones.
    const Case cases[] = {
        {"any command status, any ASCQ", Outcome::reached(1, 2, 5, 0x24, 7), true,
         "ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB"},
        {"registered 0x00FF matches command status 1", Outcome::reached(1, 2, 5, 0x26, 0), true,
         "ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST"},
        {"registered 0x00FF matches command status 0", Outcome::reached(0, 2, 5, 0x26, 2), true,
         "ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST"},
        {"other ASC", Outcome::reached(1, 2, 5, 0x25, 0), false, "ATTR_VALUE_STATUS_FAILURE"},
        {"built-in rows come first", Outcome::reached(2, 2, 5, 0x24, 0), true, "ATTR_VALUE_STATUS_SUCCESS"},
        {"named library error", Outcome::refused(0x8000000C), true, "ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_UNDERRUN"},
    };
    expectTexts(cases, std::size(cases));
}

TEST_F(SCSIStatusTest, ARowWithTheSameValuesReplacesTheEarlierOneAtTheEnd)
{
    SCSIStatus::addStatusRow(0xFFFF, 2, 0xFF, 0xFF, 0xFF, "CATCH_ALL_CHECK_CONDITION");
    // Replacing the built-in row for command status 2 moves it behind the catch-all row.
    SCSIStatus::addStatusRow(2, 0xFF, 0xFF, 0xFF, 0xFF, "ATTR_VALUE_STATUS_SUCCESS");
    SCSIStatus::addErrorRow(0x80000008, "FIRST");
    SCSIStatus::addErrorRow(0x80000008, "SECOND");

    // Outcome 2/2/6 fits the catch-all and the moved row, and the catch-all now comes first.
    // Outcome 2/0 has SCSI status 0, so it passes the catch-all and reaches the moved row. Outcome
    // 4/2 fits the catch-all too, but the built-in row for command status 4 still stands ahead of
    // it.
    const Case cases[] = {
        {"moved row is behind the catch-all", Outcome::reached(2, 2, 6), true, "CATCH_ALL_CHECK_CONDITION"},
        {"moved row still matches", Outcome::reached(2, 0), true, "ATTR_VALUE_STATUS_SUCCESS"},
        {"rows before it keep their place", Outcome::reached(4, 2), true, "ATTR_VALUE_STATUS_FAILURE"},
        {"error row replaced", Outcome::refused(0x80000008), true, "SECOND"},
    };
    expectTexts(cases, std::size(cases));
}

} // namespace
