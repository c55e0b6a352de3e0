/*
 * Holds the one list of flashable processor products, from which both the flash scheme table and
 * the minimum revision table are filled. A product added here therefore enters both, and one left
 * out is neither offered for flashing nor reset.
 */
#include "operations/flash/SEPProductRows.h"

#include "operations/flash/FlashProductInfo.h"

namespace {

constexpr unsigned char activate = FlashProductInfo::kModeActivate;
constexpr unsigned char offsets = FlashProductInfo::kModeOffsets;
constexpr unsigned char append = FlashProductInfo::kModeAppend;
constexpr unsigned char sorted = FlashProductInfo::kSorted;
// The counterpart of sorted: the processors are flashed in the order they were found.
constexpr unsigned char asFound = 1;

// Columns: product id, mode, chunk size, reset wait in milliseconds, whether a reset follows the
// device flash error, order, and minimum revision. Z7120vb14 is activated by a reset with a wait
// of 135 seconds, even after that error, from revision 0.02. Ids are padded with spaces to 16
// characters because look-ups use the normalised id. Only offsets rows have a chunk size, and only
// activate rows a wait.
const SEPProductRow rows[] = {
    {"W960            ", append, 0, 0, 0, asFound, 1.0f},
    {"W964 INT EXP    ", offsets, 4096, 0, 0, asFound, 0.02f},
    {"Qev22           ", activate, 0, 135000, 0, sorted, 1.2f},
    {"Qev26           ", activate, 0, 135000, 0, sorted, 1.2f},
    {"Z7120vb14       ", activate, 0, 135000, 1, asFound, 0.02f},
    {"MV27x25SFF      ", activate, 0, 135000, 1, asFound, 0.02f},
    {"MV27xM6BP       ", activate, 0, 255000, 1, asFound, 0.02f},
    {"QUARN14HDD      ", activate, 0, 135000, 1, asFound, 0.02f},
    {"MV430s          ", activate, 0, 135000, 1, asFound, 1.2f},
    {"QUARN 3G SAS PTM", activate, 0, 135000, 0, sorted, 0.02f},
    {"KLV 24          ", activate, 0, 375000, 0, sorted, 0.02f},
    {"QUARN EXP Card  ", offsets, 256, 0, 0, sorted, 0.02f},
    {"QUARN 3G SAS SWH", offsets, 4096, 0, 0, sorted, 0.02f},
    {"QUARN 6G SAS SWH", offsets, 4096, 0, 0, sorted, 0.02f},
    {"KDQ450          ", activate, 0, 135000, 0, sorted, 0.02f},
    {"Z9400           ", activate, 0, 135000, 0, sorted, 0.02f},
    {"Z71x0  Disk Enc.", activate, 0, 135000, 0, sorted, 0.0f},
    {"Z7160 SAS KR305B", activate, 0, 135000, 0, sorted, 0.0f},
    {"Z7170 SAS KR306B", activate, 0, 135000, 0, sorted, 0.0f},
    {"716 SAS KR305B  ", activate, 0, 135000, 0, sorted, 0.0f},
    {"717 SAS KR306B  ", activate, 0, 135000, 0, sorted, 0.0f},
    {"IE Internal TQB ", activate, 0, 135000, 0, sorted, 0.02f},
    {"EE External TQB ", activate, 0, 135000, 0, sorted, 0.02f},
    {"Mk-8 ServBP 12+2", activate, 0, 135000, 1, sorted, 0.02f},
    {"Mk-8 ServBP 25+2", activate, 0, 135000, 1, sorted, 0.02f},
    {"Mk-8 ServBP 12+6", activate, 0, 135000, 1, sorted, 0.02f},
    {"Mk-8 ServBP 16+8", activate, 0, 135000, 1, sorted, 0.02f},
    {"Mk-8 ServBP 10  ", activate, 0, 135000, 1, sorted, 0.02f},
};

} // namespace

std::span<const SEPProductRow> sepProductRows()
{
    // The span refers to a constant array with static lifetime, so callers may keep it, and its
    // length follows the number of rows.
    return rows;
}
