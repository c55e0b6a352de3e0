#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Stands in for the system's service control manager on the local machine. A service is its key
// below the local machine's "System\CurrentControlSet\Services" as the system keeps it ("Type",
// "Start", "ErrorControl", "ImagePath", "DisplayName", and "DeleteFlag" while a deletion waits for
// the service to stop); a key without its "Type" is no service. Run states and the database lock
// live in this process's memory. No
// program runs: a start makes the service running at once unless a test made it hang or fail.
// Answers are the system's error codes.
namespace services {

enum Error : std::uint32_t {
    Success = 0,
    AccessDenied = 5,
    BadNetPath = 53,
    InsufficientBuffer = 122,
    InvalidServiceControl = 1052,
    DatabaseLocked = 1055,
    AlreadyRunning = 1056,
    ServiceDisabled = 1058,
    DoesNotExist = 1060,
    NotActive = 1062,
    MarkedForDelete = 1072,
    ServiceExists = 1073,
    DuplicateServiceName = 1078,
};

enum State : std::uint32_t { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

constexpr std::uint32_t disabledStart = 4;
constexpr std::uint32_t stopControl = 1;
constexpr std::uint32_t interrogateControl = 4;

struct ServiceConfig {
    std::u16string name;
    std::u16string displayName;
    std::u16string imagePath;
    std::uint32_t type = 0x10;
    std::uint32_t start = 3;
    std::uint32_t errorControl = 1;
    std::u16string group;
    std::u16string dependencies;
};

// The services key of a service, below the local machine's root.
std::u16string serviceKey(std::u16string_view name);

// Only the local machine (the empty name) has a reachable manager.
std::uint32_t openManager(std::u16string_view machine);
// The database lock, held by this process until unlockDatabase.
std::uint32_t lockDatabase();
void unlockDatabase();
std::uint32_t queryLockStatus(bool &locked);

// ServiceExists for a name in use, DuplicateServiceName for a display name in use.
std::uint32_t createService(const ServiceConfig &config);
std::uint32_t openService(std::u16string_view name);
// A running service is marked for deletion and goes when it stops; a stopped one goes at once.
std::uint32_t deleteService(std::u16string_view name);
std::uint32_t startService(std::u16string_view name);
// Stop (which the service obeys unless a test made it hang or fail) or interrogate.
std::uint32_t controlService(std::u16string_view name, std::uint32_t control, State &state);
std::uint32_t queryState(std::u16string_view name, State &state);

} // namespace services
