#pragma once

#include "platform/ostrel/TargetModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OstrelSim {

// The enclosure-services data that a SEP answers: RECEIVE DIAGNOSTIC RESULTS page 1
// (configuration: one enclosure descriptor whose product revision is the running firmware, then a
// type descriptor header per element type), page 7 (element descriptors: per type an overall
// descriptor and one per element, texts as the description gives them) and the READ BUFFER 0xD0
// list of subcomponent versions (the SEP's own first).
namespace EnclosurePages {

std::vector<uint8_t> configuration(const TargetModel &sep, const std::string &revision);
std::vector<uint8_t> elementDescriptors(const TargetModel &sep);
std::vector<uint8_t> subcomponentVersions(const TargetModel &sep, const std::string &revision);
// An expander's READ BUFFER 0xD0 reply: its ASIC revision, big-endian, in bytes 20-23.
std::vector<uint8_t> expanderRevision(const TargetModel &expander);

} // namespace EnclosurePages
} // namespace OstrelSim
