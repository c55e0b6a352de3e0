// The simulator's control interface (ostrel_sim.h).

#include "platform/ostrel/FirmwareImage.h"
#include "platform/ostrel/SRecordText.h"
#include "platform/ostrel/Simulator.h"
#include "platform/ostrel/include/ostrel_sim.h"

namespace OstrelSim {

LoadResult loadFleet(const std::string &path)
{
    return Simulator::instance().loadFleet(path);
}
void useDefaultFleet()
{
    Simulator::instance().useDefaultFleet();
}
void reset()
{
    Simulator::instance().reset();
}
void setReady(bool ready)
{
    Simulator::instance().setReady(ready);
}

// Faults are kept apart from scripted replies: clearScripts leaves them in place, and clearFaults
// leaves the scripts.
void injectFault(const Fault &fault)
{
    Simulator::instance().faults.add(fault);
}
void scriptReply(const ScriptedReply &reply)
{
    Simulator::instance().scripts.add(reply);
}
void hookRequest(const RequestHook &hook)
{
    Simulator::instance().hooks.add(hook);
}
// Drops the request hooks along with the faults, so a caller that still needs a hook has to add it
// again afterwards.
void clearFaults()
{
    Simulator::instance().faults.clear();
    Simulator::instance().hooks.clear();
}
void clearScripts()
{
    Simulator::instance().scripts.clear();
}

// The caller gets a vector of its own, to which later requests add nothing.
std::vector<LogEntry> requestLog()
{
    return Simulator::instance().log.entries();
}
void clearRequestLog()
{
    Simulator::instance().log.clear();
}
void setRequestLogging(bool on)
{
    Simulator::instance().log.setEnabled(on);
}
// The tap is moved into the log, so whatever it captures by reference has to live as long as the
// log may call it.
void setRequestTap(std::function<void(const LogEntry &)> tap)
{
    Simulator::instance().log.setTap(std::move(tap));
}

std::vector<EventRegistration> eventRegistrations()
{
    return Simulator::instance().events.list();
}
std::size_t triggerEvent(uint32_t kind, uint32_t event)
{
    return Simulator::instance().events.trigger(kind, event);
}

uint32_t busRescan()
{
    return Simulator::instance().busRescan();
}

Concurrency concurrency()
{
    return Simulator::instance().concurrency();
}
Concurrency concurrency(const std::string &device)
{
    return Simulator::instance().concurrency(device);
}
Concurrency downloads()
{
    return Simulator::instance().downloads();
}
Concurrency downloads(const std::string &controller)
{
    return Simulator::instance().downloads(controller);
}

bool setAttached(const std::string &device, bool attached)
{
    return Simulator::instance().setAttached(device, attached);
}
std::optional<ControllerState> controllerState(const std::string &controller)
{
    return Simulator::instance().controllerState(controller);
}
std::optional<SepState> sepState(const std::string &sep)
{
    return Simulator::instance().sepState(sep);
}

void setLatency(std::chrono::microseconds latency, const Match &match)
{
    Simulator::instance().setLatency(latency, match);
}
void addLatency(std::chrono::microseconds latency, const Match &match)
{
    Simulator::instance().addLatency(latency, match);
}

std::chrono::microseconds busyTime(const std::string &device)
{
    return Simulator::instance().busyTime(device);
}
std::chrono::microseconds lateness()
{
    return Simulator::instance().lateness();
}

void setSleeper(Sleeper sleeper)
{
    Simulator::instance().setSleeper(std::move(sleeper));
}

LoadResult saveFleetState(const std::string &path)
{
    return Simulator::instance().saveFleetState(path);
}
LoadResult loadFleetState(const std::string &path)
{
    return Simulator::instance().loadFleetState(path);
}
void keepFleetState(const std::string &path)
{
    Simulator::instance().keepFleetState(path);
}

// Generates a payload, has FirmwareImage::build wrap it with the revision, and encodes the result
// as S-record text unless the format is Binary. The payload depends on its length alone, so equal
// arguments give the same payload on each call.
std::vector<uint8_t> firmwareImage(const std::string &revision, ImageFormat format, std::size_t payloadBytes)
{
    std::vector<uint8_t> payload(payloadBytes);
    // The product alone would repeat every 256 bytes; the quotient shifts the pattern so that
    // neighbouring blocks differ. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which the cast
    // cuts to 1.
    for (std::size_t i = 0; i < payloadBytes; ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::vector<uint8_t> image = FirmwareImage::build(revision, payload);
    if (format == ImageFormat::Binary)
        return image;
    // The text is returned as its characters without a terminating null, so the size of the vector
    // is the length of the text.
    std::string text = SRecordText::encode(image, "firmware " + revision);
    return {text.begin(), text.end()};
}

} // namespace OstrelSim
