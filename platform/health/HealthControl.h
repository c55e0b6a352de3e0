#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Test controls of the health driver stand-in; the product never includes this.
namespace health::control {

struct Counts {
    std::uint32_t opens = 0; // opens asked for the device name, present or not
    std::uint32_t reads = 0;
    std::uint32_t writes = 0;
};

// Registers the driver with an empty store of its own (no file), or removes it.
void setPresent(bool present);
void setVariable(const std::string &name, const std::vector<std::uint8_t> &data);
void removeVariable(const std::string &name);
std::optional<std::vector<std::uint8_t>> variable(const std::string &name);
// Writes answer a nonzero reply status and change nothing.
void refuseWrites(bool refuse);
// Every request fails as a call.
void failCalls(bool fail);
Counts counts();
// Absent, no variables, no faults, the counts cleared.
void reset();

} // namespace health::control
