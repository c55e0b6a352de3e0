#include "transport/LibraryDirection.h"

#include "platform/ostrel/include/ostrel.h"

#include <array>

namespace {

constexpr uint32_t kIn = OSTREL_DIRECTION_IN;
constexpr uint32_t kOut = OSTREL_DIRECTION_OUT;
constexpr uint32_t kNone = OSTREL_DIRECTION_NONE;
constexpr uint32_t kSpecial1 = OSTREL_DIRECTION_CONTROLLER_OUT;
constexpr uint32_t kSpecial3 = OSTREL_DIRECTION_CONTROLLER_NONE;

struct Row {
    uint32_t bmic;
    uint32_t scsi;
    uint32_t passThrough;
    uint32_t ostrel;
};

// Indexed by the request's direction. The columns disagree on purpose: each request kind numbers
// its directions its own way, and the pass-through path has no special kinds.
constexpr std::array<Row, 5> kRows = {{
    {kIn, kIn, kIn, kIn},
    {kOut, kSpecial1, kNone, kOut},
    {kNone, kOut, kOut, kNone},
    {kNone, kSpecial3, kNone, kNone},
    {kNone, kNone, kNone, kNone},
}};

} // namespace

uint32_t libraryDirection(FacetKind facet, uint32_t requestDirection)
{
    if (requestDirection >= kRows.size())
        return kNone;
    const Row &row = kRows[requestDirection];
    switch (facet) {
    case FacetKind::Bmic:
        return row.bmic;
    case FacetKind::Scsi:
        return row.scsi;
    case FacetKind::PassThrough:
        return row.passThrough;
    case FacetKind::Ostrel:
        return row.ostrel;
    }
    return kNone;
}
