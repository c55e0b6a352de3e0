#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The named byte strings that the health driver keeps, and their file form: one JSON object whose
// members are the names, each with its bytes as hexadecimal text. The file is a setting's, so it
// is outside input: a text that is no such object is no store at all (none), and a member whose
// value is no even-length hexadecimal text or longer than the driver keeps is left out.
namespace health {

using Variables = std::map<std::string, std::vector<std::uint8_t>>;

std::optional<Variables> readStoreText(std::string_view text);
std::string storeText(const Variables &variables);

} // namespace health
