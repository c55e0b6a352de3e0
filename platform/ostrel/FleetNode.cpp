/*
 * Reads typed values out of a parsed JSON document and keeps with each the path at which it was
 * found. at and list hand out child nodes with a longer path, and the typed reads check the kind
 * first, then range or length, so that a refusal goes through fail with that path in front. The
 * overloads that take a key test has first: a fallback stands in for an absent key, not for a
 * present value of the wrong type. A node refers to its JSON value without owning it, so the
 * document must outlive it.
 */
#include "platform/ostrel/FleetNode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace OstrelSim {

void FleetNode::fail(const std::string &problem) const
{
    throw FleetError(path_.empty() ? problem : path_ + ": " + problem);
}

void FleetNode::allowOnly(std::span<const char *const> keys) const
{
    if (!value_.is_object())
        fail("expected an object");
    for (const auto &[key, member] : value_.items()) {
        auto named = [&name = key](const char *allowed) { return name == allowed; };
        if (std::find_if(keys.begin(), keys.end(), named) == keys.end()) {
            // The node is made for the offending member, so that under the path pci a key buss is
            // refused as "pci.buss: unknown key".
            FleetNode(member, path_.empty() ? key : path_ + "." + key).fail("unknown key");
        }
    }
}

bool FleetNode::isText() const
{
    return value_.is_string();
}

bool FleetNode::has(const char *key) const
{
    return value_.contains(key);
}

FleetNode FleetNode::at(const char *key) const
{
    std::string path = path_.empty() ? key : path_ + "." + key;
    // contains is false for a value that is no object, so that case is refused here too, under the
    // path of the member asked for.
    if (!value_.contains(key))
        FleetNode(value_, path).fail("missing");
    return {value_.at(key), path};
}

std::vector<FleetNode> FleetNode::list(const char *key) const
{
    if (!has(key))
        return {};
    FleetNode array = at(key);
    if (!array.value_.is_array())
        array.fail("expected an array");
    std::vector<FleetNode> items;
    for (std::size_t i = 0; i < array.value_.size(); ++i) {
        items.emplace_back(array.value_[i], array.path_ + "[" + std::to_string(i) + "]");
    }
    return items;
}

int64_t FleetNode::integer(int64_t min, int64_t max) const
{
    std::string range = "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
    if (!value_.is_number_integer())
        fail(range);
    // A stored unsigned value above the int64_t range would turn negative in the read below:
    // 18446744073709551615 would become -1 and pass a range that starts there.
    if (value_.is_number_unsigned() && value_.get<uint64_t>() > static_cast<uint64_t>(max))
        fail(range);
    int64_t number = value_.get<int64_t>();
    if (number < min || number > max)
        fail(range);
    return number;
}

uint64_t FleetNode::unsignedInteger(uint64_t max) const
{
    std::string range = "expected an integer from 0 to " + std::to_string(max);
    if (!value_.is_number_integer())
        fail(range);
    // Tests the sign before the conversion, in which -1 would become the largest uint64_t.
    if (!value_.is_number_unsigned() && value_.get<int64_t>() < 0)
        fail(range);
    uint64_t number = value_.get<uint64_t>();
    if (number > max)
        fail(range);
    return number;
}

bool FleetNode::flag() const
{
    if (!value_.is_boolean())
        fail("expected true or false");
    return value_.get<bool>();
}

std::string FleetNode::text(std::size_t maxLength) const
{
    if (!value_.is_string())
        fail("expected a text");
    std::string result = value_.get<std::string>();
    if (result.size() > maxLength) {
        fail("longer than " + std::to_string(maxLength) + " characters");
    }
    return result;
}

std::vector<uint8_t> FleetNode::hexBytes(std::size_t count) const
{
    std::string expected = "expected " + std::to_string(2 * count) + " hexadecimal digits";
    if (!value_.is_string())
        fail(expected);
    const std::string digits = value_.get<std::string>();
    // The length is settled first, so that the pointers in the loop stay inside digits.
    if (digits.size() != 2 * count)
        fail(expected);
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char *first = digits.data() + 2 * i;
        auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
        // from_chars stops at the first character that is no digit: for "1G" it reports success
        // with end one past first, and the end test refuses it.
        if (error != std::errc() || end != first + 2)
            fail(expected);
    }
    return bytes;
}

int64_t FleetNode::integer(const char *key, int64_t min, int64_t max, int64_t fallback) const
{
    return has(key) ? at(key).integer(min, max) : fallback;
}

bool FleetNode::flag(const char *key, bool fallback) const
{
    return has(key) ? at(key).flag() : fallback;
}

std::string FleetNode::text(const char *key, std::size_t maxLength) const
{
    return has(key) ? at(key).text(maxLength) : std::string();
}

std::string FleetNode::text(const char *key, std::size_t maxLength, const std::string &fallback) const
{
    return has(key) ? at(key).text(maxLength) : fallback;
}

uint64_t FleetNode::unsignedInteger(const char *key, uint64_t max, uint64_t fallback) const
{
    return has(key) ? at(key).unsignedInteger(max) : fallback;
}

} // namespace OstrelSim
