#pragma once

#include "transport/QAVNDevice.h"

// Holds its controller's handle like the other facets, but sends nothing.
class ConcreteQAVNDevice : public QAVNDevice {
public:
    explicit ConcreteQAVNDevice(void *handle) : handle_(handle) {}

    bool send(ScsiRequest &) override { return false; }

    void *getHandle() const { return handle_; }
    void setHandle(void *handle) { handle_ = handle; }

private:
    void *handle_;
};
