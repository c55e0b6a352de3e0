#pragma once

#include "platform/faults/StandInCallsControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace installtest {

// Fails the stand-in calls that the rule picks while it lives (StandInCallsControl.h).
class FailingCalls {
public:
    explicit FailingCalls(faults::control::CallHook rule) { faults::control::onStandInCall(std::move(rule)); }
    ~FailingCalls() { faults::control::onStandInCall({}); }
    FailingCalls(const FailingCalls &) = delete;
    FailingCalls &operator=(const FailingCalls &) = delete;
};

// A rule that fails the nth call of that name (the first is 1) with the code.
inline faults::control::CallHook failNth(std::string name, unsigned nth, std::uint32_t code)
{
    return [name = std::move(name), nth, code, seen = 0u](std::string_view call,
                                                          std::string_view) mutable -> std::optional<std::uint32_t> {
        if (call != name || ++seen != nth)
            return std::nullopt;
        return code;
    };
}

} // namespace installtest
