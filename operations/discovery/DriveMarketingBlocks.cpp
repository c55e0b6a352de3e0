/*
 * Gives a drive's block count its nominal size by looking the text up in a fixed table and,
 * failing that, computing it. The computation scales the byte size down by powers of 1000, cuts it
 * to one decimal by way of its text, and scales it up again by the same number of powers of 1024.
 */
#include "operations/discovery/DriveMarketingBlocks.h"

#include "operations/discovery/TextTable.h"

#include "foundation/NumberText.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace Operations {

namespace {

// Seven rows lie a few blocks above the exact nominal size (1.05, 2.1, 4.3, 9.1, 36, 72 and 146
// GiB); they stand as the drives have always been shown.
const TextTable::Row driveRows[] = {
    {"644700", "675840"},         {"636508", "675840"},         {"1091000", "1126400"},
    {"1082808", "1126400"},       {"2051000", "2202010"},       {"2042808", "2202010"},
    {"4110000", "4404020"},       {"8386000", "9017758"},       {"8380080", "9017758"},
    {"8377808", "9017758"},       {"8371888", "9017758"},       {"17765332", "19084088"},
    {"17765308", "19084088"},     {"71132960", "75497478"},     {"117210240", "125829120"},
    {"117231408", "125829120"},   {"143374738", "150994948"},   {"234441648", "251658240"},
    {"286749488", "306184198"},   {"292968750", "314572800"},   {"312581808", "335544320"},
    {"488397168", "524288000"},   {"585937500", "629145600"},   {"585929308", "629145600"},
    {"781250000", "838860800"},   {"879097968", "943718400"},   {"976773168", "1048576000"},
    {"1172123568", "1258291200"}, {"1465149168", "1572864000"}, {"1953525168", "2147483648"},
    {"3907029168", "4294967296"}, {"5860533168", "6442450944"},
};

// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(driveRows) == 32);

constexpr double BLOCK_BYTES = 512.0;
// A double holds 2^64 exactly, so it can serve as the exclusive upper limit for the conversion to
// uint64_t.
constexpr double UINT64_LIMIT = 18446744073709551616.0; // 2^64

// The text up to and including the first digit after the decimal point.
Common::string cutToOneDecimal(const Common::string &text)
{
    // For "1.024000" the point is at index 1, so three characters stay: "1.0". A text without a
    // point is kept whole.
    const int point = text.find('.');
    return point < 0 ? text : text.substr(0, point + 2);
}

// For "2000000" the size is 1024000000 bytes, which three divisions bring to 1.024 and the cut to
// 1.0. Three multiplications by 1024 and the division by 512 give 2097152 blocks, and the last
// step gives 2097152 - 2 + 10 = 2097160.
Common::string computedMarketingBlocks(const Common::string &totalBlocks)
{
    double size = Common::parseDouble(totalBlocks) * BLOCK_BYTES;
    // Without this a text such as "inf" would divide by 1000 for ever.
    if (!std::isfinite(size) || size < 0.0)
        return Common::string();
    int powers = 0;
    while (size >= 1000.0) {
        size /= 1000.0;
        ++powers;
    }
    double blocks = Common::parseDouble(cutToOneDecimal(Common::toString(size)));
    for (int i = 0; i < powers; ++i)
        blocks *= 1024.0;
    blocks /= BLOCK_BYTES;
    // Must come before the cast, since converting a double outside the integer's range is
    // undefined. The negated form also turns down NaN, for which every ordered comparison is
    // false.
    if (!(blocks < UINT64_LIMIT))
        return Common::string();
    const uint64_t whole = static_cast<uint64_t>(blocks);
    return Common::toString(static_cast<unsigned long long>(whole - whole % 10 + 10));
}

} // namespace

Common::string marketingBlocksOf(const Common::string &totalBlocks)
{
    // Built on the first call and kept for later ones.
    static TextTable driveMarketingBlocks(driveRows);
    Common::string listed;
    if (driveMarketingBlocks.find(totalBlocks, listed))
        return listed;
    return computedMarketingBlocks(totalBlocks);
}

} // namespace Operations
