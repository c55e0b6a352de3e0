#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <span>

// How SEP discovery reads a product's subcomponent versions: not at all, with READ BUFFER, or
// from diagnostic pages 1 and 7.
enum class SEPVersionSource : unsigned char {
    None,
    ReadBuffer,
    DiagnosticPages,
};

// What a product's processors do otherwise than most; a row's quirks are a mask of these bits.
namespace SEPProductQuirk {
// Activated by a reset, yet takes its image as binary chunks at their offsets, not as S-record text.
inline constexpr unsigned kBinaryChunks = 1u << 0;
// May come back from its reset with another WWID: any processor of the product counts as it.
inline constexpr unsigned kComesBackRenamed = 1u << 1;
// Its WWID moves by 8 in the last byte over a reset; which way depends on the revision it ran.
inline constexpr unsigned kWWIDMovesOverReset = 1u << 2;
// An enclosure product: paused 2,000 ms before its reset, flashed in batches of 8 unless told
// otherwise, and offering the reset and hot-plug choices in its flash.
inline constexpr unsigned kEnclosure = 1u << 3;
// A blade switch or the pass-through module: flashed by rising device number, where the other
// sorted products go from the highest box down.
inline constexpr unsigned kBlade = 1u << 4;
} // namespace SEPProductQuirk

// The enclosure-processor products, one row per product in the order the flash tables take them:
// the 16-character, blank-padded product id (after normalisation), the flash scheme, the lowest
// firmware revision from which the product may be flashed or reset (0: any), its quirks, how
// discovery reads its versions and the ids that normalisation turns into it. Rows are looked up,
// never listed again elsewhere.
struct SEPProductRow {
    // The download modes of the flash scheme.
    // Download with mode 0x0E, then activate with mode 0x0F and look for the processor again.
    static constexpr unsigned char kModeActivate = 0xEF;
    // Download with mode 0x0E at buffer offsets.
    static constexpr unsigned char kModeOffsets = 0x0E;
    // Download with mode 7.
    static constexpr unsigned char kModeAppend = 7;
    // sortBeforeFlash: put the product's processors in order before flashing several.
    static constexpr unsigned char kSorted = 255;

    const char *productId;
    unsigned char mode;
    int32_t chunkSize;
    int32_t resetWaitMs;
    unsigned char resetAfterFlashError;
    unsigned char sortBeforeFlash;
    float minimumRevision;
    unsigned quirks = 0;
    SEPVersionSource versionSource = SEPVersionSource::None;
    // The trimmed id by which discovery knows the product for its version read; the two
    // diagnostic-page products are known there only as spelt without their inner blanks, so a
    // processor reporting the padded id of the flash tables reads no versions.
    const char *versionProductId = nullptr;
    // Reported ids beginning with these three characters count as this product behind the
    // MORVANE controller, and stay as reported behind any other.
    const char *boardPrefix = nullptr;
    // Evaluation-board ids that stand for this product behind any controller.
    std::span<const char *const> evaluationBoards{};

    bool has(unsigned quirk) const { return (quirks & quirk) != 0; }
};

std::span<const SEPProductRow> sepProductRows();

// The row of the normalised, 16-character product id; null for a product the table lacks.
const SEPProductRow *findSEPProduct(const Common::string &productId);

// Whether the product's row has the quirk; false for a product the table lacks.
bool hasSEPProductQuirk(const Common::string &productId, unsigned quirk);

// How discovery reads the versions of a processor whose trimmed, normalised id is given.
SEPVersionSource sepVersionSource(const Common::string &trimmedProductId);

// The row whose board prefix the reported id begins with, or whose evaluation boards include it;
// null when none does.
const SEPProductRow *findSEPProductByBoardPrefix(const Common::string &reportedId);
const SEPProductRow *findSEPProductByEvaluationBoard(const Common::string &reportedId);
