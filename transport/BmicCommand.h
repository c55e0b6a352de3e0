#pragma once

#include "transport/BMICDevice.h"
#include "transport/BmicRequest.h"
#include "transport/RequestOptions.h"
#include "transport/SCSIStatus.h"

#include <cstdint>

// Base of every BMIC controller command. A derived command fills the request in issue and sends
// it through the facet; execute retries while the controller says it is not ready (up to the
// retry limit, 2,000 ms apart) and keeps the outcome in the SCSIStatus.
class BmicCommand : public SCSIStatus, public RequestOptions {
public:
    BmicCommand() = default;
    ~BmicCommand() override = default;

    // True when the command succeeded: the library took it and the device reported no error,
    // a data-out command hit a buffer underrun, or the command status is 2 or 3.
    bool execute(BMICDevice &device);

    // Retries after the first attempt; 0 sends once.
    void setRetryLimit(unsigned char limit) { retryLimit_ = limit; }

    // The device that a refusal of this read names: the one of that unique-id tag and number below
    // the controller the request reaches (",PD:" and 5 name "AC:SIMCTL001,PD:5"). Unnamed, a
    // refusal names that controller, as for a read of its own.
    void nameSubject(const char *tag, uint16_t number)
    {
        subjectTag_ = tag;
        subjectNumber_ = number;
    }
    // A read whose caller goes on without its reply: its refusal fails nothing, so no open scope of
    // the write ledger notes it.
    void markReplyOptional() { replyOptional_ = true; }

protected:
    // A command that changes the device even without data (a state bypass, a lock, a reset): the
    // write ledger counts it as taken as it counts a command that carries data out.
    void markChangesDevice() { changesDevice_ = true; }
    virtual void preSend() {}
    // Fills opcode, parameter, index, data, length, direction and tag, and sends once or more.
    virtual bool issue(BMICDevice &device, BmicRequest &request) = 0;
    virtual void postSend() {}

private:
    // A read the device refused goes to the write ledger's open scopes, with its status.
    void noteRefusal(const BmicRequest &request, BMICDevice &facet) const;

    uint8_t retryLimit_ = 60;
    bool changesDevice_ = false;
    bool replyOptional_ = false;
    const char *subjectTag_ = nullptr;
    uint16_t subjectNumber_ = 0;
};
