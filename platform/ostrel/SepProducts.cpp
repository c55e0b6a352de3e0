/*
 * Picks a SEP's firmware format by an exact, case-sensitive match of its product id against a
 * fixed list, with binary as the default.
 */
#include "platform/ostrel/SepProducts.h"

#include <algorithm>
#include <array>
#include <string>

namespace OstrelSim {
namespace {

constexpr std::array<std::string_view, 7> kSRecordProducts = {
    "Qev22           ", "Qev26           ", "MV27xM6BP       ", "QUARN14HDD      ",
    "MV430s          ", "QUARN 3G SAS PTM", "KLV 24          ",
};

} // namespace

ImageFormat sepImageFormat(std::string_view productId)
{
    // Cut to 16 characters, then padded: "Qev22" gains 11 blanks and matches.
    std::string padded(productId.substr(0, 16));
    padded.resize(16, ' ');
    bool text = std::find(kSRecordProducts.begin(), kSRecordProducts.end(), padded) != kSRecordProducts.end();
    return text ? ImageFormat::SRecord : ImageFormat::Binary;
}

} // namespace OstrelSim
