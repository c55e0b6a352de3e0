/*
 * Compares the eight-byte key field of a request with a key given as text. A CDB is read at the
 * field's own place; for a change, whose key lies in the parameter data, parameterKeyField gives a
 * view with the key at that same offset, so that one comparison serves both.
 */
#include "platform/ostrel/AccessKeyField.h"

#include <algorithm>
#include <array>

namespace OstrelSim {

bool carriesKey(std::span<const uint8_t> cdb, const std::string &key)
{
    if (cdb.size() < kAccessKeyAt + kAccessKeyLength)
        return false;
    // A shorter key is padded with zeros and a longer one cut: "AB" is compared as 41 42 and six
    // zero bytes.
    std::array<uint8_t, kAccessKeyLength> expected{};
    std::copy_n(key.begin(), std::min(key.size(), kAccessKeyLength), expected.begin());
    return std::equal(expected.begin(), expected.end(), cdb.begin() + kAccessKeyAt);
}

bool keyOpens(std::span<const uint8_t> cdb, const std::string &deviceKey)
{
    return deviceKey.empty() || carriesKey(cdb, deviceKey);
}

KeyCarried keyCarried(std::span<const uint8_t> cdb, const std::string &deviceKey)
{
    if (cdb.size() < kAccessKeyAt + kAccessKeyLength)
        return KeyCarried::None;
    if (carriesKey(cdb, ""))
        return KeyCarried::Empty;
    return carriesKey(cdb, deviceKey) ? KeyCarried::Device : KeyCarried::Other;
}

namespace {

// The parameter data of a change, shifted so that its key lies where a CDB's does.
std::span<const uint8_t> parameterKeyField(const Request &request)
{
    // An empty view counts as a CDB too short for a key, so the callers get None or false.
    if (request.data == nullptr || request.dataLength < kParameterKeyAt + kAccessKeyLength)
        return {};
    // The view covers bytes 2 to 11 of the data, so byte 4 of the data is byte 2 of the view.
    return {request.data + kParameterKeyAt - kAccessKeyAt, kAccessKeyAt + kAccessKeyLength};
}

} // namespace

KeyCarried keyCarried(const Request &request, const std::string &deviceKey)
{
    if (request.opcode == kAccessControlOut)
        return keyCarried(parameterKeyField(request), deviceKey);
    return keyCarried(request.cdb, deviceKey);
}

bool changeKeyAccepted(const Request &request, const std::string &deviceKey)
{
    // Unlike keyOpens, this needs the field to be there even when the device has no key.
    return carriesKey(parameterKeyField(request), deviceKey);
}

} // namespace OstrelSim
