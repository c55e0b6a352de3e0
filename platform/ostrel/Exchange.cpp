/*
 * Moves data and sense between a responder and the caller's buffers and records the status in the
 * outcome. Each answer replaces the status and sense length of the one before.
 */
#include "platform/ostrel/Exchange.h"

#include "platform/ostrel/ScsiCodes.h"
#include "platform/ostrel/SenseData.h"

#include <algorithm>
#include <cstring>

namespace OstrelSim {

void Exchange::sendData(std::span<const uint8_t> reply)
{
    if (!request_.movesDataIn()) {
        refuseField();
        return;
    }
    // A short reply leaves the rest of the caller's buffer unchanged.
    std::size_t count = std::min<std::size_t>(reply.size(), request_.dataLength);
    if (count != 0)
        std::memcpy(request_.data, reply.data(), count);
}

std::span<const uint8_t> Exchange::receivedData() const
{
    if (!request_.movesDataOut() || request_.dataLength == 0)
        return {};
    return {request_.data, request_.dataLength};
}

void Exchange::answer(uint8_t scsiStatus, const Sense &sense)
{
    outcome_.scsiStatus = scsiStatus;
    // Any status but GOOD also marks the command itself as ended by a target status.
    outcome_.commandStatus = scsiStatus == kStatusGood ? 0 : kCommandStatusTargetStatus;
    outcome_.senseLength = 0;
    if (scsiStatus != kStatusCheckCondition)
        return;
    auto bytes = fixedFormatSense(sense);
    // The recorded length is what was really copied, so a sense buffer of length 0 gives 0.
    outcome_.senseLength = std::min<uint32_t>(bytes.size(), request_.senseLength);
    if (outcome_.senseLength != 0)
        std::memcpy(request_.sense, bytes.data(), outcome_.senseLength);
}

} // namespace OstrelSim
