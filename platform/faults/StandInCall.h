#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// One call that the product makes of a stand-in (files, deferred operations, registry, services,
// devices, INF), as a test sees it: the call names itself and its subject (a path, a key, a service)
// before it does anything, and a test's hook (StandInCallsControl.h) may change the machine for it
// (mark the file in use, protect the key, make the start hang) or give the error that the call
// answers in place of its work. A call that a stand-in makes of another one while it works is part
// of the outer call and asks nothing. Without a hook every call goes on. Costs one thread-local
// count and one look under a lock per call.
namespace faults {

class StandInCall {
public:
    StandInCall(std::string_view name, std::string_view subject);
    // The subject is converted only when a hook asks.
    StandInCall(std::string_view name, std::u16string_view subject);
    ~StandInCall();
    StandInCall(const StandInCall &) = delete;
    StandInCall &operator=(const StandInCall &) = delete;

    // The error that the call answers in place of its work, when a test gave one.
    const std::optional<std::uint32_t> &fault() const { return fault_; }

private:
    std::optional<std::uint32_t> fault_;
};

} // namespace faults
