#pragma once

#include "commands/PayloadCommand.h"
#include "commands/TransferSize.h"
#include "transport/BMICDevice.h"
#include "transport/BmicRequest.h"

#include <cstdint>

// A BMIC command addressed to the controller, made from a trait. It holds the request parameter,
// a flag byte for the high byte of the request's drive field, its own payload buffer, the
// direction and a tag. A sense learns per facet and opcode how long the reply is (see
// TransferSize) and receives into a payload of that size; a set sends its payload whatever its
// length; a no-transfer command sends no data and keeps a placeholder payload that is never sent.
template <BmicTrait Trait>
class ControllerCommand : public PayloadCommand<Trait> {
public:
    using typename PayloadCommand<Trait>::PayloadBuffer;

protected:
    ControllerCommand(uint32_t parameter, uint8_t flag, const PayloadBuffer &payload, uint32_t direction, uint32_t tag)
        : PayloadCommand<Trait>(payload), parameter_(parameter), flag_(flag), direction_(direction), tag_(tag)
    {
    }

    bool issue(BMICDevice &device, BmicRequest &request) override
    {
        request.direction = direction_;
        request.opcode = Trait::opcode;
        request.parameter = parameter_;
        request.index = static_cast<uint16_t>(flag_ << 8 | (request.index & 0xFF));
        request.data = nullptr;
        request.dataLength = 0;
        if (direction_ == TransferSize::noTransferDirection) {
            return sendWithTag(device, request);
        }
        if (direction_ == TransferSize::senseDirection) {
            const TransferSize::Sizing sizing =
                TransferSize::sizeSensePayload<Trait>(device, request, this->payload(), true);
            if (sizing.endedWith) {
                return *sizing.endedWith;
            }
            // A probe whose reply fits the payload is the command's only send.
            if (sizing.probed && !sizing.grown) {
                return true;
            }
        }
        TransferSize::pointAt(request, this->payload());
        return sendWithTag(device, request);
    }

    uint32_t parameter() const { return parameter_; }
    void setParameter(uint32_t parameter) { parameter_ = parameter; }

private:
    bool sendWithTag(BMICDevice &device, BmicRequest &request)
    {
        request.tag = tag_;
        return device.send(request);
    }

    uint32_t parameter_;
    uint8_t flag_;
    uint32_t direction_;
    uint32_t tag_;
};

// Reads a controller structure; the reply is converted to host order once, after the last
// attempt, whether or not the command succeeded.
template <BmicTrait Trait>
class SenseControllerCommand : public ControllerCommand<Trait> {
    using Base = ControllerCommand<Trait>;

public:
    SenseControllerCommand(uint32_t parameter, uint32_t tag) : SenseControllerCommand(parameter, 0, tag) {}
    SenseControllerCommand(uint32_t parameter, uint8_t flag, uint32_t tag)
        : Base(parameter, flag, typename Base::PayloadBuffer(), TransferSize::senseDirection, tag)
    {
    }

protected:
    void postSend() override { this->convertPayload(false); }
};

// Writes a copy of the caller's payload. It is converted to the controller's order once, before
// the first attempt, and stays so: a caller that reads it afterwards finds controller order.
template <BmicTrait Trait>
class SetControllerCommand : public ControllerCommand<Trait> {
    using Base = ControllerCommand<Trait>;

public:
    SetControllerCommand(const typename Base::PayloadBuffer &payload, uint32_t parameter, uint32_t tag)
        : SetControllerCommand(payload, parameter, 0, tag)
    {
    }
    SetControllerCommand(const typename Base::PayloadBuffer &payload, uint32_t parameter, uint8_t flag, uint32_t tag)
        : Base(parameter, flag, payload, TransferSize::setDirection, tag)
    {
    }

protected:
    void preSend() override { this->convertPayload(true); }
};

// Names an action without data.
template <BmicTrait Trait>
class NoTransferControllerCommand : public ControllerCommand<Trait> {
    using Base = ControllerCommand<Trait>;

public:
    NoTransferControllerCommand(uint32_t parameter, uint32_t tag)
        : Base(parameter, 0, typename Base::PayloadBuffer(), TransferSize::noTransferDirection, tag)
    {
    }
};
