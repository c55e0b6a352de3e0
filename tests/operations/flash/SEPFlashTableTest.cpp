/*
 * Checks the two product tables that steer a processor flash, and the two functions that consult
 * them. One table gives each product's download mode, chunk size, reset wait and flags, and
 * isSEPResetAllowed combines it with the outcome of a flash. The other gives the lowest revision a
 * product may be flashed from, which meetsSEPMinimumRevision compares with the processor's own.
 * Both are keyed by the product id padded to 16 characters, and both functions answer no for an id
 * they do not find.
 */
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/SEPFlashTable.h"
#include "operations/flash/SEPMinimumRevisionTable.h"

#include "core/OperationReturn.h"
#include "core/Vocabulary.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns a newly built table by value, so an entry changed by one test cannot reach another.
SEPFlashTable flashTable()
{
    SEPFlashTable table;
    buildSEPFlashTable(table);
    return table;
}

SEPMinimumRevisionTable minimumRevisionTable()
{
    SEPMinimumRevisionTable table;
    buildSEPMinimumRevisionTable(table);
    return table;
}

TEST(SEPFlashTable, HoldsEachProductWithItsSchemeUnderItsPaddedId)
{
    struct Case {
        const char *productId;
        unsigned char mode;
        int chunkSize;
        int resetWaitMs;
        unsigned char resetAfterFlashError;
        unsigned char sortBeforeFlash;
    };
    // The rows cover the three modes: 7 has neither chunk size nor wait, 0x0E has a chunk size,
    // and 0xEF has a wait in milliseconds, for example 135000 for 135 seconds.
    const Case cases[] = {
        {"W960            ", 7, 0, 0, 0, 1},           {"W964 INT EXP    ", 0x0E, 4096, 0, 0, 1},
        {"Qev26           ", 0xEF, 0, 135000, 0, 255}, {"MV27xM6BP       ", 0xEF, 0, 255000, 1, 1},
        {"KLV 24          ", 0xEF, 0, 375000, 0, 255}, {"QUARN EXP Card  ", 0x0E, 256, 0, 0, 255},
        {"Z71x0  Disk Enc.", 0xEF, 0, 135000, 0, 255}, {"EE External TQB ", 0xEF, 0, 135000, 0, 255},
        {"Mk-8 ServBP 10  ", 0xEF, 0, 135000, 1, 255},
    };
    SEPFlashTable table = flashTable();
    // Fixes the number of products, so adding or removing a row in the table means changing this
    // count too.
    EXPECT_EQ(table.size(), 28u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productId);
        SEPFlashTable::iterator entry = table.find(c.productId);
        // Has to stop the test here, because the lines below dereference the entry.
        ASSERT_NE(entry, table.end());
        EXPECT_EQ(entry->second.getMode(), c.mode);
        EXPECT_EQ(entry->second.getChunkSize(), c.chunkSize);
        EXPECT_EQ(entry->second.getResetWait(), c.resetWaitMs);
        EXPECT_EQ(entry->second.getResetAfterFlashError(), c.resetAfterFlashError);
        EXPECT_EQ(entry->second.getSortBeforeFlash(), c.sortBeforeFlash);
    }
    // Keys are exact 16-character texts: the reported ids without their padding, or the spelling
    // that discovery's version table uses, find nothing.
    for (const char *missing : {"Qev26", "716SASKR305B    ", "qev26           "}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(table.find(missing), table.end());
    }
}

TEST(SEPFlashTable, EveryActivatedProductWaitsAfterItsResetAndNoOtherDoes)
{
    SEPFlashTable table = flashTable();
    for (const auto &entry : table) {
        SCOPED_TRACE(entry.first.c_str());
        EXPECT_EQ(entry.first.size(), 16);
        // Ties the columns of a row together in both directions: a wait exists exactly where the
        // mode is the activating one, and a chunk size exactly where it is the offsets one. A new
        // row that breaks either pairing fails here under its product id.
        const bool activated = entry.second.getMode() == FlashProductInfo::kModeActivate;
        EXPECT_EQ(entry.second.getResetWait() > 0, activated);
        EXPECT_EQ(entry.second.getChunkSize() > 0, entry.second.getMode() == FlashProductInfo::kModeOffsets);
    }
}

TEST(SEPFlashTable, AChangedWaitLastsOnlyInTheTableItWasMadeIn)
{
    SEPFlashTable mine = flashTable();
    // Writes through the iterator into the entry held by this table; the freshly built table below
    // must still show 135000.
    mine.find("Qev26           ")->second.setResetWait(30000);
    EXPECT_EQ(mine.find("Qev26           ")->second.getResetWait(), 30000);
    EXPECT_EQ(flashTable().find("Qev26           ")->second.getResetWait(), 135000);
    // Building again over a used table puts the row's values back.
    buildSEPFlashTable(mine);
    EXPECT_EQ(mine.find("Qev26           ")->second.getResetWait(), 135000);
}

Core::OperationReturn withStatus(const char *status)
{
    return Core::OperationReturn(Common::string(status));
}

// Builds the result of a flash of several processors: the outer status says only that a list
// follows, and each processor's own status is inside it. Whoever judges such a result has to look
// at the items.
Core::OperationReturn listOf(const std::vector<const char *> &statuses)
{
    Core::OperationReturnList items;
    for (const char *status : statuses)
        items.push_back(withStatus(status));
    Core::OperationReturn result = withStatus(ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
    Core::AttributePublisher::Publish(result,
                                      Core::Attribute(ATTR_NAME_OPERATION_RETURN_LIST, Core::AttributeValue(items)));
    return result;
}

TEST(SEPFlashTable, ResetsAfterAFlashOnlyWhereTheProductAndTheOutcomeAllowIt)
{
    const char *flashError = ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR;
    const char *failure = ATTR_VALUE_STATUS_FAILURE;
    struct Case {
        const char *name;
        const char *productId;
        Core::OperationReturn result;
        bool reset;
    };
    // After a success the mode decides, and only activated products are reset. After a failure the
    // product's flag must be set and the error must be a flash error; in a list this goes for
    // every item, wherever the other failure stands. The empty list holds no other failure and so
    // allows the reset. The last product id lacks its padding and is therefore unknown.
    const Case cases[] = {
        {"activated product, success", "Qev26           ", Core::OperationReturn(), true},
        {"offsets product, success", "W964 INT EXP    ", Core::OperationReturn(), false},
        {"append product, success", "W960            ", Core::OperationReturn(), false},
        {"offsets product, flash error", "QUARN EXP Card  ", withStatus(flashError), false},
        {"no reset after errors, flash error", "KDQ450          ", withStatus(flashError), false},
        {"reset after errors, flash error", "MV27xM6BP       ", withStatus(flashError), true},
        {"reset after errors, other failure", "MV27xM6BP       ", withStatus(failure), false},
        {"reset after errors, every listed SEP a flash error", "MV27xM6BP       ", listOf({flashError, flashError}),
         true},
        {"no reset after errors, every listed SEP a flash error", "KDQ450          ", listOf({flashError, flashError}),
         false},
        {"reset after errors, one listed SEP another failure", "MV27xM6BP       ", listOf({flashError, failure}),
         false},
        {"reset after errors, another failure listed first", "Mk-8 ServBP 12+2", listOf({failure, flashError}), false},
        {"reset after errors, empty list", "Mk-8 ServBP 12+2", listOf({}), true},
        {"unknown product, success", "Qev26", Core::OperationReturn(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SEPFlashTable table = flashTable();
        EXPECT_EQ(isSEPResetAllowed(table, c.productId, c.result), c.reset);
    }
}

Core::DevicePtr sepAt(const char *revision)
{
    // With a null revision the attribute is left off entirely, which is how a processor that
    // reports none is represented.
    Core::DevicePtr sep(new Schema::SEP(static_cast<unsigned short>(256)));
    if (revision != nullptr)
        sep->SetAttribute(Core::Attribute(ATTR_NAME_FIRMWARE_REVISION, revision));
    return sep;
}

TEST(SEPMinimumRevisionTable, ASEPMayBeFlashedFromItsProductsMinimumRevisionOn)
{
    struct Case {
        const char *name;
        const char *productId;
        const char *revision;
        bool passes;
    };
    // Both sides must have the same precision: 1.2 in single precision is about 1.20000005, so a
    // double 1.2 would fall just short of it. A number is read up to the first character that does
    // not fit, so "1.20a" counts as 1.20, while "x.10" starts with none and counts as 0.
    const Case cases[] = {
        {"below 1.2", "Qev22           ", "1.1", false},
        {"at 1.2, compared in single precision", "Qev22           ", "1.2", true},
        {"above 1.2", "Qev26           ", "1.20a", true},
        {"minimum 0 without a revision", "Z7160 SAS KR305B", nullptr, true},
        {"minimum 1.0 without a revision", "W960            ", nullptr, false},
        {"at 0.02", "W964 INT EXP    ", "0.02", true},
        {"below 0.02", "W964 INT EXP    ", "0.01", false},
        {"a text without a number counts as 0", "KDQ450          ", "x.10", false},
        {"product the table lacks", "Qev26", "9.99", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SEPMinimumRevisionTable table = minimumRevisionTable();
        // The temporary pointer from sepAt keeps the processor alive until the whole expression is
        // done, so the reference passed here stays valid during the call.
        EXPECT_EQ(meetsSEPMinimumRevision(table, c.productId, *sepAt(c.revision)), c.passes);
    }
}

} // namespace
