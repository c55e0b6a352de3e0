#pragma once

#include "platform/ostrel/Device.h"
#include "platform/ostrel/include/ostrel.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

enum class RequestKind : uint8_t { Bmic, Scsi, PassThrough };

// A control request as decoded from the caller's record. The buffers are the caller's: the
// library reads and writes them in place, never past the lengths the record gives.
struct Request {
    RequestKind kind = RequestKind::Bmic;
    uint32_t direction = 0; // the library's direction code
    uint8_t opcode = 0;     // BMIC opcode or CDB byte 0
    uint32_t parameter = 0;
    uint16_t index = 0;
    uint32_t tag = 0;
    uint32_t requestWord = 0;
    std::span<const uint8_t> cdb;
    LunAddress address{};
    uint8_t *data = nullptr;
    uint32_t dataLength = 0;
    uint8_t *sense = nullptr;
    uint32_t senseLength = 0; // the size of the caller's sense buffer

    bool isScsi() const { return kind != RequestKind::Bmic; }
    bool movesDataIn() const { return direction == OSTREL_DIRECTION_IN; }
    bool movesDataOut() const
    {
        return direction == OSTREL_DIRECTION_OUT || direction == OSTREL_DIRECTION_CONTROLLER_OUT;
    }
};

// What the library writes back into the record of a request it accepted.
struct Outcome {
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0;
    uint32_t senseLength = 0; // sense bytes returned
    // What the machine remembers changed: a SEP installed an image (its running revision changed),
    // or a controller paused or resumed its background activity.
    bool memoryChanged = false;
};

} // namespace OstrelSim
