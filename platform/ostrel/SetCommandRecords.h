#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace OstrelSim {

// What a controller's set commands leave for tests and the saved state to read: the bytes as the
// controller keeps them, with the secrets of the controller parameters (access id and password)
// blanked wherever they would leave the model.
namespace SetCommandRecords {

inline constexpr uint8_t kSetControllerParameters = 0x63;

// A copy of the payload of the opcode with its secrets zeroed.
std::vector<uint8_t> withoutSecrets(uint8_t opcode, std::span<const uint8_t> payload);
// The record with the secrets of the other one: what a saved state restores over a description.
void keepSecrets(std::span<uint8_t> restored, std::span<const uint8_t> described);

} // namespace SetCommandRecords
} // namespace OstrelSim
