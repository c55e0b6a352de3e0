#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace OstrelSim {

// A problem in a fleet description, with the path of the value it concerns.
class FleetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a fleet description and its path from the top ("controllers[1].pci.bus"), so that
// every refusal names the value it refuses. Reads check type and range and throw FleetError.
class FleetNode {
public:
    FleetNode(const nlohmann::json &value, std::string path) : value_(value), path_(std::move(path)) {}

    const std::string &path() const { return path_; }
    [[noreturn]] void fail(const std::string &problem) const;

    // Refuses keys outside the list; a misspelt key is never silently ignored.
    void allowOnly(std::span<const char *const> keys) const;
    void allowOnly(std::initializer_list<const char *> keys) const
    {
        allowOnly(std::span<const char *const>(keys.begin(), keys.size()));
    }
    bool has(const char *key) const;
    FleetNode at(const char *key) const;                // a required member
    std::vector<FleetNode> list(const char *key) const; // an optional array; empty when absent

    bool isText() const;
    int64_t integer(int64_t min, int64_t max) const;
    uint64_t unsignedInteger(uint64_t max) const;
    bool flag() const;
    std::string text(std::size_t maxLength) const;
    // Exactly `count` bytes written as 2 * count hexadecimal digits.
    std::vector<uint8_t> hexBytes(std::size_t count) const;

    // Optional members with a default.
    int64_t integer(const char *key, int64_t min, int64_t max, int64_t fallback) const;
    bool flag(const char *key, bool fallback) const;
    std::string text(const char *key, std::size_t maxLength) const; // empty when absent
    std::string text(const char *key, std::size_t maxLength, const std::string &fallback) const;
    uint64_t unsignedInteger(const char *key, uint64_t max, uint64_t fallback) const;

private:
    const nlohmann::json &value_;
    std::string path_;
};

} // namespace OstrelSim
