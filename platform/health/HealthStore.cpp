#include "platform/health/HealthStore.h"

#include "platform/health/HealthRecords.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace health {

namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> bytesOf(const std::string &hex)
{
    if (hex.size() % 2 != 0 || hex.size() / 2 > maximumDataLength)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const int high = hexValue(hex[at]);
        const int low = hexValue(hex[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::optional<Variables> readStoreText(std::string_view text)
{
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    Variables variables;
    for (const auto &[name, value] : document.items()) {
        if (!value.is_string() || name.empty() || name.size() >= writeNameLength)
            continue;
        if (std::optional<std::vector<std::uint8_t>> bytes = bytesOf(value.get<std::string>()))
            variables[name] = std::move(*bytes);
    }
    return variables;
}

std::string storeText(const Variables &variables)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    nlohmann::json document = nlohmann::json::object();
    for (const auto &[name, bytes] : variables) {
        std::string hex;
        for (std::uint8_t byte : bytes) {
            hex += digits[byte >> 4];
            hex += digits[byte & 0x0F];
        }
        document[name] = hex;
    }
    // Names come from write records as bytes; text that is no UTF-8 is stored replaced, not refused.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace health
