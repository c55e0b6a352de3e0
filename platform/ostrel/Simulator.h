#pragma once

#include "platform/ostrel/CallSite.h"
#include "platform/ostrel/DeviceDeadlines.h"
#include "platform/ostrel/EventRegistry.h"
#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/MatchQueue.h"
#include "platform/ostrel/Request.h"
#include "platform/ostrel/RequestLog.h"
#include "platform/ostrel/ResponderTable.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace OstrelSim {

// The library behind the nine functions and the control interface: one per process. Each call
// works on the fleet that was current when it began; loading another fleet swaps it under a lock,
// and calls still running finish on the old one. Responders run under their device's lock only,
// so requests to different devices run side by side.
class Simulator {
public:
    static Simulator &instance();

    uint32_t initStatus();
    uint32_t openObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1, uint32_t reserved2);
    uint32_t enumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                        uint32_t reserved2);
    uint32_t getObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length);
    uint32_t setObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length);
    uint32_t controlObject(void *handle, uint32_t code, uint32_t direction, void *request, uint32_t *length,
                           uint32_t reserved1, uint32_t reserved2);
    uint32_t closeObject(void *handle);
    uint32_t option(uint32_t option, uint32_t *value, uint32_t set);
    uint32_t getVersion(char *buffer, uint32_t length);

    LoadResult loadFleet(const std::string &path);
    void useDefaultFleet();
    void reset();
    void setReady(bool ready) { ready_ = ready; }
    uint32_t busRescan() const { return busRescan_; }
    Concurrency concurrency() const;
    Concurrency concurrency(const std::string &device) const;
    Concurrency downloads() const;
    Concurrency downloads(const std::string &controller) const;
    bool setAttached(const std::string &device, bool attached);
    std::optional<ControllerState> controllerState(const std::string &controller) const;
    std::optional<SepState> sepState(const std::string &sep) const;
    void setLatency(std::chrono::microseconds latency, const Match &match);
    void addLatency(std::chrono::microseconds latency, const Match &match);
    std::chrono::microseconds busyTime(const std::string &device) const;
    std::chrono::microseconds lateness() const;
    void setSleeper(Sleeper sleeper);
    LoadResult saveFleetState(const std::string &path) const;
    LoadResult loadFleetState(const std::string &path);
    void keepFleetState(const std::string &path);

    MatchQueue<Fault> faults;
    MatchQueue<ScriptedReply> scripts;
    MatchQueue<RequestHook> hooks;
    RequestLog log;
    EventRegistry events;

private:
    Simulator();

    std::shared_ptr<Fleet> fleet() const;
    void replaceFleet(std::shared_ptr<Fleet> fleet);
    uint32_t logged(LogEntry &entry, uint32_t result);
    // The device of a handle, named in the log entry; null when the handle names none.
    static Device *reached(LogEntry &entry, const Fleet &fleet, void *handle);
    // The library status of a fault injected for the call, if any.
    std::optional<uint32_t> injectedStatus(const CallSite &site);

    uint32_t enumerate(LogEntry &entry, void *parent, uint32_t childClass, uint32_t index, void **child);
    uint32_t readInfo(LogEntry &entry, void *handle, uint32_t infoType, void *buffer, uint32_t *length);
    uint32_t writeInfo(LogEntry &entry, void *handle, uint32_t code, void *data, uint32_t *length);
    uint32_t changeEvents(uint32_t code, const void *data, uint32_t length);
    uint32_t control(LogEntry &entry, void *handle, uint32_t code, uint32_t direction, void *request, uint32_t *length);
    Outcome respond(const Request &request, Device &device, const CallSite &site);
    // Starts the latency set for a request: a sleeper, when one is set, waits it out at once;
    // otherwise the request is booked on its device, and the moment the device is done with it
    // is given, to be slept out once the request has been answered.
    std::optional<DeviceDeadlines::Clock::time_point> startLatency(const CallSite &site);
    void sleepUntilDone(DeviceDeadlines::Clock::time_point done);
    // Saves the fleet to the kept state file, if one is set, after a SEP installed an image or a
    // controller paused or resumed its background activity.
    void recordMemory(const Fleet &fleet) const;

    ResponderTable responders_;
    mutable std::mutex fleetMutex_;
    // Null until a call needs the built-in fleet.
    mutable std::shared_ptr<Fleet> fleet_;
    std::atomic<bool> ready_{true};
    std::atomic<uint32_t> busRescan_{1};
    mutable std::mutex latencyMutex_;
    // The first entry whose match selects a request gives its latency.
    std::vector<std::pair<Match, std::chrono::microseconds>> latencies_;
    // The latency waited out per device reached, since the last reset.
    std::map<std::string, std::chrono::microseconds> busy_;
    DeviceDeadlines deadlines_;
    std::chrono::microseconds lateness_{0};
    Sleeper sleeper_;
    // Every save of the state, so that the last one written holds every activation before it.
    mutable std::mutex stateMutex_;
    std::string keptState_;
};

} // namespace OstrelSim
