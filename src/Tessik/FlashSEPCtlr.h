#pragma once

#include "src/Tessik/FlashTarget.h"

#include "foundation/sys/Thread.h"

#include <atomic>
#include <utility>
#include <vector>

class TessikFlash;

// The flash run's worker: flashes the targets (`TessikFlash::flashAll`) on a thread of its own while
// the host's thread waits in the thread runner. It owns the targets it walks, so that a worker
// still running after the time limit reads nothing that a later query frees, and it keeps its
// answer to itself until the caller takes it from a worker that has ended.
class FlashSEPCtlr : public sys::Thread {
public:
    FlashSEPCtlr(TessikFlash &engine, std::vector<FlashTarget> targets) : engine_(engine), targets_(std::move(targets))
    {
    }

    // The answer of the walk; read it only once the thread has ended.
    int answer() const { return answer_; }

protected:
    void run() override;

private:
    TessikFlash &engine_;
    const std::vector<FlashTarget> targets_;
    std::atomic<int> answer_{0};
};
