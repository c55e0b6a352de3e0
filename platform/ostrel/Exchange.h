#pragma once

#include "platform/ostrel/Device.h"
#include "platform/ostrel/Request.h"
#include "platform/ostrel/ScsiCodes.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

// One control request on its way through a responder: what the caller asked, the device it
// reached, and the outcome the responder builds. Data and sense go straight to the caller's
// buffers, cut to their lengths.
class Exchange {
public:
    Exchange(const Request &request, Device &device) : request_(request), device_(device) {}

    const Request &request() const { return request_; }
    Device &device() const { return device_; }
    const Outcome &outcome() const { return outcome_; }

    // Copies a reply into the caller's buffer of a data-in request; any other request gets CHECK
    // CONDITION, ILLEGAL REQUEST, INVALID FIELD IN CDB.
    void sendData(std::span<const uint8_t> reply);
    template <class Record>
    void sendRecord(const Record &record)
    {
        sendData({reinterpret_cast<const uint8_t *>(&record), sizeof record});
    }
    // The bytes a data-out request carries.
    std::span<const uint8_t> receivedData() const;
    // A target status; CHECK CONDITION comes with the sense, cut to the caller's sense buffer.
    void answer(uint8_t scsiStatus, const Sense &sense = {});
    void checkCondition(const Sense &sense) { answer(kStatusCheckCondition, sense); }
    // CHECK CONDITION, ILLEGAL REQUEST, INVALID FIELD IN CDB: the request names nothing the device
    // has, or asks what it cannot do.
    void refuseField() { checkCondition({kSenseKeyIllegalRequest, kAscInvalidFieldInCdb, 0, 0}); }
    // The device changed what the machine remembers (firmware installed, background activity
    // paused or resumed): the state that keeps the machine's memory records it.
    void noteMemoryChanged() { outcome_.memoryChanged = true; }

private:
    const Request &request_;
    Device &device_;
    Outcome outcome_;
};

} // namespace OstrelSim
