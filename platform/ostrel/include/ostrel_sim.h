#pragma once

// The simulated device-information library's own control interface, for tests and tools: which
// fleet it models, scripted replies and faults, the request log, event callbacks, its switches and
// its concurrency counters. The product only ever calls the nine functions of ostrel.h.
// Every function here is safe to call while other threads use the library.

#include "platform/ostrel/include/ostrel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#define OSTREL_SIM_API __attribute__((visibility("default")))

namespace OstrelSim {

enum class Function : uint8_t {
    InitStatus,
    OpenObject,
    EnumObject,
    GetObjectInfo,
    SetObjectInfo,
    ControlObject,
    CloseObject,
    Option,
    GetVersion,
};

// The names that stand for the three top-level collections where a call names the device it
// reached (an enumeration of their members), in the log and in a match.
inline constexpr char kArrayControllersName[] = "(array controllers)";
inline constexpr char kHostBusAdaptersName[] = "(host bus adapters)";
inline constexpr char kOtherControllersName[] = "(other controllers)";

// Which calls a fault or a scripted reply applies to; an empty or absent field matches any value.
struct Match {
    Function function = Function::ControlObject;
    // Fleet name of the device the call reaches: the handle's device, the parent of an enumeration
    // (a top-level collection by the names above), the addressed device of a pass-through request.
    std::string device{};
    std::optional<uint32_t> controlCode{}; // 0x8001, 0x8002 or 0x8005
    // Class (open, enumerate), information type, set code, option, BMIC opcode or CDB byte 0.
    std::optional<uint32_t> code{};
    std::optional<uint32_t> index{};     // enumeration index, or a BMIC request's index
    std::optional<uint32_t> parameter{}; // BMIC request parameter
};

inline constexpr uint32_t kAlways = UINT32_MAX;

// How a SEP product takes its firmware: binary chunks, or Motorola S-record text.
enum class ImageFormat : uint8_t { Binary, SRecord };

// Fixed-format sense data of a CHECK CONDITION.
struct Sense {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    uint32_t information = 0; // sense bytes 3-6, big-endian; non-zero sets the valid bit
};

// An injected outcome. A non-zero library status is returned and nothing of the request is
// touched; a non-zero SCSI status answers without the device (with the sense when it is CHECK
// CONDITION) and command status 1; a fault that only sets the command status or the returned
// sense length lets the device answer and then replaces those two fields. For calls other than
// control requests only the library status counts (OstrelGetVersion then answers 0).
struct Fault {
    Match match{};
    uint32_t libraryStatus = 0;
    uint8_t scsiStatus = 0;
    Sense sense{};
    std::optional<uint16_t> commandStatus{};
    std::optional<uint32_t> senseLength{};
    uint32_t times = 1; // or kAlways
};

// A reply that a matching control request gets in place of the device's own: the data goes to
// the caller's buffer of a data-in request (cut to its length); any other request is accepted.
struct ScriptedReply {
    Match match{};
    std::vector<uint8_t> data{};
    uint32_t times = 1; // or kAlways
};

// Something another host does on the machine between two requests of this one (a storage system
// reached by two hosts): the action runs on the calling thread, outside every lock of the library,
// just before the control request that the match selects is answered or refused by a fault, and
// gets the handle that the request came through. It may call the library itself; its own requests
// meet the hook no more once its last use is taken.
struct RequestHook {
    Match match{};
    std::function<void(void *handle)> action{};
    uint32_t times = 1; // or kAlways
};

// Which key an ACCESS CONTROL IN or OUT CDB carried (bytes 2-9, zero-padded): all zeros, the
// device key of the controller it reached, or any other. The log never keeps the key itself.
enum class KeyCarried : uint8_t { None, Empty, Device, Other };

// One call of the nine functions, in the order the calls ended.
struct LogEntry {
    Function function = Function::InitStatus;
    void *handle = nullptr; // the handle, or the parent of an open or enumeration
    std::string device{};   // fleet name of the device reached, empty when none
    uint32_t code = 0;      // class, information type, set code, control code or option
    uint32_t index = 0;     // enumeration or information index; the set flag of an option
    uint32_t direction = 0;
    uint32_t length = 0; // the length passed: record, buffer or data length
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t result = 0;
    std::thread::id thread{};
    // Decoded control request.
    uint8_t opcode = 0; // BMIC opcode or CDB byte 0
    uint32_t parameter = 0;
    uint16_t bmicIndex = 0;
    uint32_t tag = 0;
    uint32_t requestWord = 0;
    std::vector<uint8_t> cdb{};
    std::optional<std::array<uint8_t, 8>> address{}; // pass-through target
    uint32_t dataLength = 0;
    uint32_t senseLength = 0; // the sense buffer's size as passed
    KeyCarried key = KeyCarried::None;
};

struct EventRegistration {
    uint32_t kind = 0;
    uint32_t delayTolerance = 0;
    OSTREL_EVENT_CALLBACK callback = nullptr;
    void *context = nullptr;
};

struct Concurrency {
    uint32_t current = 0; // control requests in progress
    uint32_t maximum = 0; // the most in progress at once since the fleet was loaded
    uint64_t requests = 0;
};

struct LoadResult {
    bool ok = false;
    std::string message{}; // names the file and the problem when the file is refused
};

// What a controller's commands have done to it.
struct ControllerState {
    bool backgroundActivityPaused = false; // BMIC 0x98 pauses, 0x99 resumes
    uint32_t hotPlugFlag = 0;              // the parameter of the last pause or resume
    uint32_t pauses = 0;
    uint32_t resumes = 0;
    uint32_t rescans = 0;           // controller bus rescans (the 16-byte CDB 02 00 ...)
    std::string firmwareRevision{}; // what it runs: a flash shows after the next soft reset
    uint8_t activeRom = 0;          // the ROM image (0 or 1) it runs from its next reset
    uint32_t firmwareFlashes = 0;
    uint32_t lastFlashParameter = 0; // of the last accepted 0xF7
    uint32_t softResets = 0;
    std::string cacheModuleFirmware{};                 // empty without a cache module
    std::map<uint8_t, std::vector<uint8_t>> nvram{};   // I2C id -> its 256 bytes
    std::map<uint16_t, std::string> carrierFirmware{}; // physical drive number -> carrier firmware
    // CONTROLLER_PARAMETERS as 0x64 senses them, and the data of the last BMIC request of each
    // opcode that carried data to the controller; the access id and password read as zeros.
    std::vector<uint8_t> parameters{};
    std::map<uint8_t, std::vector<uint8_t>> lastDataOut{};
    // The parameter data of the last ACCESS CONTROL OUT of each service action that a storage
    // system's controller took or refused for its content, the two key fields read as zeros.
    std::map<uint8_t, std::vector<uint8_t>> accessControlOut{};
    // The blink timer and the drives whose maintenance flag blinks, as 0x16 set them.
    uint32_t blinkDuration = 0;
    uint32_t blinkElapsed = 0;
    std::vector<uint16_t> blinkingDrives{};
};

// A SEP's firmware: the revision it runs and what a download has assembled so far.
struct SepState {
    std::string firmwareRevision{};
    uint64_t pendingBytes = 0;
    uint32_t activations = 0;   // images installed
    uint32_t refusedImages = 0; // images refused as bad
};

// Waits for a command's latency; the default sleeps the calling thread.
using Sleeper = std::function<void(std::chrono::microseconds)>;

// Replaces the modelled fleet by the one the file describes. A refused file changes nothing.
// Handles of the previous fleet become invalid; faults, scripts and the log stay.
OSTREL_SIM_API LoadResult loadFleet(const std::string &path);
OSTREL_SIM_API void useDefaultFleet();
// The state at load: the default fleet, ready, bus rescan on, no faults, scripts, log entries or
// event registrations.
OSTREL_SIM_API void reset();

OSTREL_SIM_API void setReady(bool ready); // OstrelInitStatus answers not ready when false

OSTREL_SIM_API void injectFault(const Fault &fault);
OSTREL_SIM_API void scriptReply(const ScriptedReply &reply);
// clearFaults() also withdraws every request hook.
OSTREL_SIM_API void hookRequest(const RequestHook &hook);
OSTREL_SIM_API void clearFaults();
OSTREL_SIM_API void clearScripts();

OSTREL_SIM_API std::vector<LogEntry> requestLog();
OSTREL_SIM_API void clearRequestLog();
// Whether calls are logged: on by default and after reset(). A program that never reads the log
// switches it off, so the log holds nothing and costs nothing.
OSTREL_SIM_API void setRequestLogging(bool on);
// Hands each call that the log takes to the tap as well, from the calling thread, one at a time,
// whatever clears the log meanwhile (a test scene that starts its log afresh); empty: none.
// reset() removes it.
OSTREL_SIM_API void setRequestTap(std::function<void(const LogEntry &)> tap);

OSTREL_SIM_API std::vector<EventRegistration> eventRegistrations();
// Calls every callback registered for the kind, from a thread of the library's own, and returns
// when they have answered; gives the number of calls. A withdrawal (0x6004) waits for a call of its
// pair in flight, and once it has answered the pair is never called again.
OSTREL_SIM_API std::size_t triggerEvent(uint32_t kind, uint32_t event = 1);

OSTREL_SIM_API uint32_t busRescan(); // the value of option 1

OSTREL_SIM_API Concurrency concurrency();
OSTREL_SIM_API Concurrency concurrency(const std::string &device);
// WRITE BUFFER download transfers in progress: in the fleet, or through one controller.
OSTREL_SIM_API Concurrency downloads();
OSTREL_SIM_API Concurrency downloads(const std::string &controller);

// Hot-plug: detaches a device of the loaded fleet (with everything behind it) or attaches it again;
// the fleet describes devices that start detached with "attached": false. A detached device is
// neither enumerated nor reported, its handle answers as unknown, and commands for its number or
// address fail. Its handle and address stay the same. False when the fleet has no such device.
// Each change calls the configuration-change callbacks (kind 1, event 1) as triggerEvent does.
OSTREL_SIM_API bool setAttached(const std::string &device, bool attached);
OSTREL_SIM_API std::optional<ControllerState> controllerState(const std::string &controller);
OSTREL_SIM_API std::optional<SepState> sepState(const std::string &sep);

// Every control request that a device answers and that the match selects first waits this long
// (none by default; reset() clears it). The wait goes through the sleeper, which tests replace.
OSTREL_SIM_API void setLatency(std::chrono::microseconds latency, const Match &match = {});
// A further latency for the requests its match selects, tried after those set before it, so that
// commands may cost differently; setLatency replaces them all and clears the busy times.
OSTREL_SIM_API void addLatency(std::chrono::microseconds latency, const Match &match);
// The latency that the requests reaching the device have waited out since the latencies were set.
OSTREL_SIM_API std::chrono::microseconds busyTime(const std::string &device);
// How much later than asked the library's own sleeps for the latencies woke, summed since the
// latencies were set (0 while a sleeper is set).
OSTREL_SIM_API std::chrono::microseconds lateness();
OSTREL_SIM_API void setSleeper(Sleeper sleeper); // empty: sleep for real

// Writes what has changed in the loaded fleet (each SEP's running firmware revision, which devices
// are detached) to a file, and applies such a file to the loaded fleet: a second run that loads
// the same fleet and then the state sees the firmware the first one flashed. A refused state
// file changes nothing; the message names the file and the problem.
OSTREL_SIM_API LoadResult saveFleetState(const std::string &path);
OSTREL_SIM_API LoadResult loadFleetState(const std::string &path);
// The file that keeps the machine's memory as it changes: from now on each SEP activation (an image
// installed) saves the whole state to it, as saveFleetState does, before the request is answered,
// so that a process ended at any moment leaves the file as the devices are. A save that fails
// leaves the activation done. An empty path, or reset(), stops it.
OSTREL_SIM_API void keepFleetState(const std::string &path);

// A firmware image that a simulated SEP installs as the given revision (at most 8 characters):
// `payloadBytes` bytes of filler and the simulator's trailer, as bytes or as S-record text.
OSTREL_SIM_API std::vector<uint8_t> firmwareImage(const std::string &revision, ImageFormat format,
                                                  std::size_t payloadBytes = 4096);

} // namespace OstrelSim
