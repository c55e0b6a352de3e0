#pragma once

#include "commands/BmicTrait.h"
#include "foundation/CopyPtr.h"
#include "transport/BmicCommand.h"

// What the controller and logical-drive command templates share: a BMIC command that owns one
// payload buffer of its trait's record and applies the trait's byte-order hook to it.
template <BmicTrait Trait>
class PayloadCommand : public BmicCommand {
public:
    using PayloadBuffer = Common::copy_ptr<typename Trait::PayloadType>;

    // The reply after a sense (host order unless the trait's hook keeps the controller's), or the
    // payload to fill before a set.
    PayloadBuffer &payload() { return payload_; }
    const PayloadBuffer &payload() const { return payload_; }
    unsigned char *payloadData() { return reinterpret_cast<unsigned char *>(payload_.get()); }

protected:
    explicit PayloadCommand(const PayloadBuffer &payload) : payload_(payload)
    {
        if constexpr (changesDevice<Trait>()) {
            markChangesDevice();
        }
    }

    // The trait's byte-order hook on the payload. A caller's set payload shorter than the record
    // goes out as it is, since the hook would reach past it.
    void convertPayload(bool toController)
    {
        if (payload_.length() >= sizeof(typename Trait::PayloadType)) {
            Trait::convertByteOrder(payload_.get(), toController);
        }
    }

private:
    PayloadBuffer payload_;
};
