/*
 * Checks the table that ties board ids to code names. A board id is a 32-bit number with the
 * vendor id in its upper half and the board's own number in its lower half. The tests count each
 * row's ids by vendor, look every id up again to find its row, and ask for keys that the table
 * does not hold.
 */
#include "operations/discovery/boards/BoardIds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

struct VendorHalves {
    int maker = 0;
    int former = 0;
    int chip = 0;
    // Compares all three counts, so a row with the right total but the wrong vendor split still
    // fails.
    bool operator==(const VendorHalves &) const = default;
};

VendorHalves halvesOf(const Boards::BoardIdRow &row)
{
    VendorHalves halves;
    for (uint32_t id : row.boardIds()) {
        switch (Boards::vendorIdOf(id)) {
        case Boards::kMakerVendorId:
            ++halves.maker;
            break;
        case Boards::kFormerVendorId:
            ++halves.former;
            break;
        case Boards::kChipVendorId:
            ++halves.chip;
            break;
        default:
            // Records the failure without leaving the loop, so the row's remaining ids are still
            // counted.
            ADD_FAILURE() << row.codeName << " has a foreign vendor id";
            break;
        }
    }
    return halves;
}

// The identification table counts each row's ids by vendor half; every row not listed here has
// exactly one maker id.
TEST(BoardIds, EveryRowCarriesTheVendorHalvesOfItsIdentificationRow)
{
    // The counts stand in the order maker, former, chip.
    const std::map<std::string, VendorHalves> special = {
        {"MELQUAR", {6, 0, 1}}, // five maker ids, one of them inserted twice, and one chip id
        {"JEXEN", {0, 6, 0}},   {"MORVANE", {2, 0, 0}},   {"OSKVAR", {0, 1, 0}},    {"DRAVITH", {0, 1, 0}},
        {"STROVAN", {0, 1, 0}}, {"OSSA_TREL", {0, 1, 0}}, {"QUEN_DARO", {0, 1, 0}}, {"WENDRIX", {0, 1, 0}},
        {"TOBRENN", {0, 1, 0}}, {"ZANDLE", {0, 1, 0}},    {"FENZOR", {0, 1, 0}},
    };
    EXPECT_EQ(std::size(Boards::kBoardIdRows), 35u);
    for (const Boards::BoardIdRow &row : Boards::kBoardIdRows) {
        SCOPED_TRACE(std::string(row.codeName));
        auto it = special.find(std::string(row.codeName));
        VendorHalves expected = it == special.end() ? VendorHalves{1, 0, 0} : it->second;
        EXPECT_EQ(halvesOf(row), expected);
    }
}

TEST(BoardIds, FortySevenInsertionsNameFortySixDistinctIdsEachOfOneRow)
{
    std::set<uint32_t> distinct;
    int insertions = 0;
    for (const Boards::BoardIdRow &row : Boards::kBoardIdRows) {
        for (uint32_t id : row.boardIds()) {
            ++insertions;
            distinct.insert(id);
            // The lookup must lead back to the row the id came from, so an id shared by two rows
            // of different names would fail for one of them.
            EXPECT_EQ(Boards::codeNameOf(id), row.codeName) << id;
        }
    }
    // Follows from the table above: 23 rows with one id each, 9 more with a single former id, 7
    // for MELQUAR, 6 for JEXEN and 2 for MORVANE make 47. MELQUAR's repeated id leaves 46 distinct
    // ones.
    EXPECT_EQ(insertions, 47);
    EXPECT_EQ(distinct.size(), 46u);
}

TEST(BoardIds, LookupsAnswerNothingForUnknownKeys)
{
    ASSERT_NE(Boards::findBoardIdRow("KOLVISH"), nullptr);
    EXPECT_EQ(Boards::findBoardIdRow("KOLVISH")->boardIds().size(), 1u);
    // The lookup is case-sensitive.
    EXPECT_EQ(Boards::findBoardIdRow("kolvish"), nullptr);
    EXPECT_EQ(Boards::findBoardIdRow("GENERIC"), nullptr);
    EXPECT_TRUE(Boards::codeNameOf(0).empty());
    EXPECT_TRUE(Boards::codeNameOf(Boards::boardId(Boards::kServerLineVendorId, 0x0041)).empty());
    static_assert(Boards::boardId(0x7A11, 0x4032) == 0x7A114032u);
}

} // namespace
