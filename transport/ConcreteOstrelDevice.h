#pragma once

#include "transport/OstrelDevice.h"

// Sends fixed 16-byte command blocks to one library handle (control code 0x8002), without a sense
// buffer.
class ConcreteOstrelDevice : public OstrelDevice {
public:
    explicit ConcreteOstrelDevice(void *handle) : handle_(handle) {}

    bool send(OstrelRequest &request) override;

    void *getHandle() const { return handle_; }
    void setHandle(void *handle) { handle_ = handle; }

private:
    void *handle_;
};
