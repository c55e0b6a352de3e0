#pragma once

#include "foundation/sys/Thread.h"

class TessikFlash;

// The flash run's worker: flashes the engine's targets (`TessikFlash::flashAll`) on a thread of its
// own while the host's thread waits in the thread runner.
class FlashSEPCtlr : public sys::Thread {
public:
    explicit FlashSEPCtlr(TessikFlash &engine) : engine_(engine) {}

protected:
    void run() override;

private:
    TessikFlash &engine_;
};
