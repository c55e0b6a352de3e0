// The simulator's control interface (ostrel_sim.h).

#include "platform/ostrel/Simulator.h"
#include "platform/ostrel/include/ostrel_sim.h"

namespace OstrelSim {

LoadResult loadFleet(const std::string &path) { return Simulator::instance().loadFleet(path); }
void useDefaultFleet() { Simulator::instance().useDefaultFleet(); }
void reset() { Simulator::instance().reset(); }
void setReady(bool ready) { Simulator::instance().setReady(ready); }

void injectFault(const Fault &fault) { Simulator::instance().faults.add(fault); }
void scriptReply(const ScriptedReply &reply) { Simulator::instance().scripts.add(reply); }
void clearFaults() { Simulator::instance().faults.clear(); }
void clearScripts() { Simulator::instance().scripts.clear(); }

std::vector<LogEntry> requestLog() { return Simulator::instance().log.entries(); }
void clearRequestLog() { Simulator::instance().log.clear(); }

std::vector<EventRegistration> eventRegistrations() { return Simulator::instance().events.list(); }
std::size_t triggerEvent(uint32_t kind, uint32_t event) {
  return Simulator::instance().events.trigger(kind, event);
}

uint32_t busRescan() { return Simulator::instance().busRescan(); }

Concurrency concurrency() { return Simulator::instance().concurrency(); }
Concurrency concurrency(const std::string &device) {
  return Simulator::instance().concurrency(device);
}

}  // namespace OstrelSim
