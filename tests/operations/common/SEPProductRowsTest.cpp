/*
 * Checks the product table that tells enclosure processors apart by their product ID. One test
 * compares the quirk flags of selected products and the total for one quirk; the other checks
 * where a product's version is read from. The two lookups expect different spellings: quirks go by
 * the ID padded to sixteen characters, version sources by the trimmed ID.
 */
#include "operations/common/SEPProductRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(SEPProductRows, QuirksBelongToTheProductsThatHaveThem)
{
    struct Case {
        const char *productId;
        bool binaryChunks;
        bool comesBackRenamed;
        bool wwidMoves;
        bool enclosure;
        bool blade;
    };
    // The last row is the first product without its padding: "KDQ450" has no quirks, so the match
    // is exact and callers must not trim the ID.
    const Case cases[] = {
        {"KDQ450          ", true, false, false, true, false},   {"Z9400           ", true, false, false, true, false},
        {"Mk-8 ServBP 10  ", true, false, false, false, false},  {"MV27x25SFF      ", true, true, false, false, false},
        {"Z7120vb14       ", true, true, false, false, false},   {"KLV 24          ", false, false, true, false, false},
        {"Qev26           ", false, false, false, false, false}, {"QUARN 3G SAS PTM", false, false, false, false, true},
        {"QUARN 3G SAS SWH", false, false, false, false, true},  {"QUARN 6G SAS SWH", true, false, false, false, true},
        {"KDQ450", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productId);
        EXPECT_EQ(hasSEPProductQuirk(c.productId, SEPProductQuirk::kBinaryChunks), c.binaryChunks);
        EXPECT_EQ(hasSEPProductQuirk(c.productId, SEPProductQuirk::kComesBackRenamed), c.comesBackRenamed);
        EXPECT_EQ(hasSEPProductQuirk(c.productId, SEPProductQuirk::kWWIDMovesOverReset), c.wwidMoves);
        EXPECT_EQ(hasSEPProductQuirk(c.productId, SEPProductQuirk::kEnclosure), c.enclosure);
        EXPECT_EQ(hasSEPProductQuirk(c.productId, SEPProductQuirk::kBlade), c.blade);
    }
    // Six of the cases above have this quirk, so the total of 17 also guards rows that are not
    // listed there. Adding or removing such a product means changing the number.
    const auto rows = sepProductRows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const SEPProductRow &row) { return row.has(SEPProductQuirk::kBinaryChunks); }),
              17);
}

TEST(SEPProductRows, DiscoveryReadsVersionsOnlyUnderItsOwnSpellings)
{
    struct Case {
        const char *trimmedId;
        SEPVersionSource source;
    };
    // The padded "Qev26" gives None although the trimmed one reads its buffer. "Z9400" has quirks
    // under its padded spelling but no version source, so the two lookups are independent; an
    // empty ID also gives None.
    const Case cases[] = {
        {"Qev26", SEPVersionSource::ReadBuffer},
        {"Qev22", SEPVersionSource::ReadBuffer},
        {"KDQ450", SEPVersionSource::ReadBuffer},
        {"716SASKR305B", SEPVersionSource::DiagnosticPages},
        {"717SASKR306B", SEPVersionSource::DiagnosticPages},
        // The flash tables' spelling of the same products reads nothing.
        {"716 SAS KR305B", SEPVersionSource::None},
        {"Qev26           ", SEPVersionSource::None},
        {"Z9400", SEPVersionSource::None},
        {"", SEPVersionSource::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trimmedId);
        EXPECT_EQ(sepVersionSource(c.trimmedId), c.source);
    }
}

} // namespace
