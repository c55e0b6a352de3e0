#pragma once

namespace kernel {

// Stands in for the system's handling of a request to end the process (the console's interrupt, a
// service manager's stop) while the process does work that must not be cut short: while a hold is
// taken, a request that reaches the process is noted for the work to look at, rather than ending
// it (the host that receives the request notes it through ProcessControl.h). Holds nest. The count
// and the note are lock-free atomics of the one library that every module of the process shares,
// so a signal handler may read and set them.
void holdStopRequests();
void releaseStopRequests();
// Whether a request to stop was noted: work that can stop between two steps stops there.
bool stopRequested();

// A hold for the life of the object.
class StopRequestHold {
public:
    StopRequestHold() { holdStopRequests(); }
    ~StopRequestHold() { releaseStopRequests(); }
    StopRequestHold(const StopRequestHold &) = delete;
    StopRequestHold &operator=(const StopRequestHold &) = delete;
};

} // namespace kernel
