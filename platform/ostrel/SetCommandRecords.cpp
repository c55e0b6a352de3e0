/*
 * Blanks or carries over the secret bytes of the controller parameters, treated as one range of
 * the record. The static_assert guards that view: if the two fields stopped being adjacent, the
 * build would fail.
 */
#include "platform/ostrel/SetCommandRecords.h"

#include "commands/payloads/ControllerParameters.h"

#include <algorithm>
#include <cstddef>

namespace OstrelSim::SetCommandRecords {

namespace {

// The password and the access id lie side by side.
constexpr std::size_t kSecretsStart = offsetof(_CONTROLLER_PARAMETERS, sIVRAPassword);
constexpr std::size_t kSecretsEnd =
    offsetof(_CONTROLLER_PARAMETERS, sAccessID) + sizeof(_CONTROLLER_PARAMETERS::sAccessID);
static_assert(offsetof(_CONTROLLER_PARAMETERS, sAccessID) ==
              kSecretsStart + sizeof(_CONTROLLER_PARAMETERS::sIVRAPassword));

} // namespace

std::vector<uint8_t> withoutSecrets(uint8_t opcode, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> copy(payload.begin(), payload.end());
    // Other opcodes and payloads that end before the secrets are copied unchanged; one that ends
    // among them is blanked up to its end.
    if (opcode == kSetControllerParameters && copy.size() > kSecretsStart)
        std::fill(copy.begin() + kSecretsStart, copy.begin() + std::min(copy.size(), kSecretsEnd), 0);
    return copy;
}

void keepSecrets(std::span<uint8_t> restored, std::span<const uint8_t> described)
{
    // The shorter record sets the limit, so neither is overrun.
    const std::size_t end = std::min({restored.size(), described.size(), kSecretsEnd});
    for (std::size_t at = kSecretsStart; at < end; ++at)
        restored[at] = described[at];
}

} // namespace OstrelSim::SetCommandRecords
