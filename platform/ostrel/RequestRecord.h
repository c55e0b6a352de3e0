#pragma once

#include "platform/ostrel/Request.h"

#include <cstdint>

namespace OstrelSim {

// The caller's record of one control request: BMIC (0x8001), SCSI (0x8002) or pass-through
// (0x8005). Decoding refuses a record of any length but its own, an unknown direction code and
// buffers without an address; completing writes the outcome fields and nothing else.
class RequestRecord {
public:
    RequestRecord(uint32_t controlCode, void *record) : controlCode_(controlCode), record_(record) {}

    uint32_t decode(uint32_t direction, uint32_t length, Request &request) const;
    void complete(const Outcome &outcome) const;

private:
    uint32_t decodeBmic(Request &request) const;
    uint32_t decodeScsi(const OSTREL_SCSI_REQUEST &record, Request &request) const;
    static void completeScsi(unsigned char *record, const Outcome &outcome);

    uint32_t controlCode_;
    void *record_;
};

} // namespace OstrelSim
