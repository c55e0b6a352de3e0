/*
 * Holds the enclosure-processor product table and the lookups over it. Each lookup scans the rows
 * from the top through one helper and differs only in the field it matches: the padded product id,
 * the trimmed version id, the board prefix or the evaluation boards. The table is constant and
 * lives as long as the program, so callers get pointers into it that they never own or free.
 */
#include "operations/common/SEPProductRows.h"

#include <algorithm>

namespace {

constexpr unsigned char activate = SEPProductRow::kModeActivate;
constexpr unsigned char offsets = SEPProductRow::kModeOffsets;
constexpr unsigned char append = SEPProductRow::kModeAppend;
constexpr unsigned char sorted = SEPProductRow::kSorted;
// Not zero, so a test for non-zero would take these rows for sorted ones; compare the field with
// kSorted (255) instead.
constexpr unsigned char asFound = 1;

// Short names for the quirk bits, combined with | in the rows: binary | enclosure is 1 | 8 = 9, so
// has(kEnclosure) is true and has(kBlade), 9 & 16, is false.
constexpr unsigned binary = SEPProductQuirk::kBinaryChunks;
constexpr unsigned renamed = SEPProductQuirk::kComesBackRenamed;
constexpr unsigned movingWWID = SEPProductQuirk::kWWIDMovesOverReset;
constexpr unsigned enclosure = SEPProductQuirk::kEnclosure;
constexpr unsigned blade = SEPProductQuirk::kBlade;
constexpr SEPVersionSource noVersions = SEPVersionSource::None;
constexpr SEPVersionSource readBuffer = SEPVersionSource::ReadBuffer;
constexpr SEPVersionSource diagnosticPages = SEPVersionSource::DiagnosticPages;

// The trailing blank belongs to each id, since ids are compared whole. The arrays need static
// lifetime because the rows keep only spans over them.
const char *const internalEvaluationBoards[] = {"615530 EvBd 255 ", "615330 EvBd 255 "};
const char *const externalEvaluationBoards[] = {"615470 EvBd 255 "};

// The binary-chunk quirk of "QUARN 6G SAS SWH" is kept as listed; it has no effect on a product
// downloaded at offsets.
const SEPProductRow rows[] = {
    {"W960            ", append, 0, 0, 0, asFound, 1.0f},
    {"W964 INT EXP    ", offsets, 4096, 0, 0, asFound, 0.02f},
    {"Qev22           ", activate, 0, 135000, 0, sorted, 1.2f, 0, readBuffer, "Qev22"},
    {"Qev26           ", activate, 0, 135000, 0, sorted, 1.2f, 0, readBuffer, "Qev26"},
    {"Z7120vb14       ", activate, 0, 135000, 1, asFound, 0.02f, binary | renamed},
    {"MV27x25SFF      ", activate, 0, 135000, 1, asFound, 0.02f, binary | renamed},
    {"MV27xM6BP       ", activate, 0, 255000, 1, asFound, 0.02f},
    {"QUARN14HDD      ", activate, 0, 135000, 1, asFound, 0.02f},
    {"MV430s          ", activate, 0, 135000, 1, asFound, 1.2f},
    {"QUARN 3G SAS PTM", activate, 0, 135000, 0, sorted, 0.02f, blade},
    {"KLV 24          ", activate, 0, 375000, 0, sorted, 0.02f, movingWWID},
    {"QUARN EXP Card  ", offsets, 256, 0, 0, sorted, 0.02f},
    {"QUARN 3G SAS SWH", offsets, 4096, 0, 0, sorted, 0.02f, blade},
    {"QUARN 6G SAS SWH", offsets, 4096, 0, 0, sorted, 0.02f, binary | blade},
    {"KDQ450          ", activate, 0, 135000, 0, sorted, 0.02f, binary | enclosure, readBuffer, "KDQ450"},
    {"Z9400           ", activate, 0, 135000, 0, sorted, 0.02f, binary | enclosure},
    {"Z71x0  Disk Enc.", activate, 0, 135000, 0, sorted, 0.0f, binary},
    {"Z7160 SAS KR305B", activate, 0, 135000, 0, sorted, 0.0f, binary},
    {"Z7170 SAS KR306B", activate, 0, 135000, 0, sorted, 0.0f, binary},
    {"716 SAS KR305B  ", activate, 0, 135000, 0, sorted, 0.0f, binary, diagnosticPages, "716SASKR305B"},
    {"717 SAS KR306B  ", activate, 0, 135000, 0, sorted, 0.0f, binary, diagnosticPages, "717SASKR306B"},
    {"IE Internal TQB ", activate, 0, 135000, 0, sorted, 0.02f, binary, noVersions, nullptr, "IE ",
     internalEvaluationBoards},
    {"EE External TQB ", activate, 0, 135000, 0, sorted, 0.02f, binary, noVersions, nullptr, "EE ",
     externalEvaluationBoards},
    {"Mk-8 ServBP 12+2", activate, 0, 135000, 1, sorted, 0.02f, binary},
    {"Mk-8 ServBP 25+2", activate, 0, 135000, 1, sorted, 0.02f, binary},
    {"Mk-8 ServBP 12+6", activate, 0, 135000, 1, sorted, 0.02f, binary},
    {"Mk-8 ServBP 16+8", activate, 0, 135000, 1, sorted, 0.02f, binary},
    {"Mk-8 ServBP 10  ", activate, 0, 135000, 1, sorted, 0.02f, binary},
};

// The first matching row wins, so if two rows could match the same id, their order in the table
// would decide.
template <class Matches>
const SEPProductRow *findRow(Matches matches)
{
    const auto found = std::find_if(std::begin(rows), std::end(rows), matches);
    return found == std::end(rows) ? nullptr : found;
}

// Most rows leave the optional text null; the null test comes first so that such a row is a plain
// mismatch and is never compared.
bool sameText(const char *text, const Common::string &id)
{
    return text != nullptr && id == text;
}

} // namespace

std::span<const SEPProductRow> sepProductRows()
{
    return rows;
}

// The match is exact, padding included: "W960" without its twelve trailing blanks finds nothing.
const SEPProductRow *findSEPProduct(const Common::string &productId)
{
    return findRow([&productId](const SEPProductRow &row) { return productId == row.productId; });
}

// Given a mask of several quirks, the answer is true as soon as the row has one of them.
bool hasSEPProductQuirk(const Common::string &productId, unsigned quirk)
{
    const SEPProductRow *row = findSEPProduct(productId);
    return row != nullptr && row->has(quirk);
}

// Matches the version id, not the padded product id: "KDQ450" yields ReadBuffer, while the same id
// with its trailing blanks matches no row and yields None.
SEPVersionSource sepVersionSource(const Common::string &trimmedProductId)
{
    const SEPProductRow *row = findRow(
        [&trimmedProductId](const SEPProductRow &row) { return sameText(row.versionProductId, trimmedProductId); });
    return row == nullptr ? SEPVersionSource::None : row->versionSource;
}

// An id starting "EE " finds the row of "EE External TQB ". The controller is not examined here,
// so a caller must apply the prefix rule's controller condition itself.
const SEPProductRow *findSEPProductByBoardPrefix(const Common::string &reportedId)
{
    return findRow([&reportedId](const SEPProductRow &row) {
        return row.boardPrefix != nullptr && reportedId.substr(0, 3) == row.boardPrefix;
    });
}

const SEPProductRow *findSEPProductByEvaluationBoard(const Common::string &reportedId)
{
    return findRow([&reportedId](const SEPProductRow &row) {
        return std::any_of(row.evaluationBoards.begin(), row.evaluationBoards.end(),
                           [&reportedId](const char *board) { return reportedId == board; });
    });
}
