#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Test controls of the stand-in calls; the product never includes this.
namespace faults::control {

// Asked at each outer stand-in call with its name ("files.copy") and subject (UTF-8); an error
// makes the call answer it in place of its work. An empty hook asks nothing.
using CallHook = std::function<std::optional<std::uint32_t>(std::string_view name, std::string_view subject)>;
void onStandInCall(CallHook hook);

} // namespace faults::control
