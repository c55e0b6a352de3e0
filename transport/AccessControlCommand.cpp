/*
 * Common steps of the access control commands: subclasses supply the CDB, and the helpers here
 * fill in key and lengths, attach the buffer and send. Reports come back through readWithKey and
 * are then measured by reportView; changes are built by keyedParameters and go out through
 * sendParameters.
 */
#include "transport/AccessControlCommand.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kKeyLength = 8;
constexpr uint32_t kDataLengthField = 4;

} // namespace

AccessControlCommand::AccessControlCommand(std::initializer_list<unsigned char> cdb, uint32_t direction)
    : SingleTransferCommand(cdb, direction, nullptr, 0)
{
}

void AccessControlCommand::placeKeyText(unsigned char *field, const Common::string &key)
{
    // Clearing first zero-fills a short key: three characters leave five zeros. A longer one is
    // cut at eight, with no terminator.
    std::memset(field, 0, kKeyLength);
    std::memcpy(field, key.c_str(), std::min<std::size_t>(key.size(), kKeyLength));
}

bool AccessControlCommand::readWithKey(SCSIDevice &device, ScsiRequest &request, unsigned char *reply, uint32_t length)
{
    // The key fills CDB bytes 2 to 9, directly before the length at 10 to 13.
    placeKey(cdb() + 2);
    putBigEndian(cdb() + 10, length, 4);
    setTransfer(kScsiDataIn, reply, length);
    return sendOnce(device, request);
}

ReplyView AccessControlCommand::reportView(const std::vector<unsigned char> &reply)
{
    // The length field does not count its own four bytes, so a value of 20 covers 24. The reply
    // must hold at least those four.
    return ReplyView(reply.data(), kDataLengthField + getBigEndian(reply.data(), 4), reply.size());
}

uint32_t AccessControlCommand::generationOf(const unsigned char *report)
{
    return static_cast<uint32_t>(getBigEndian(report + 4, 4));
}

std::vector<unsigned char> AccessControlCommand::keyedParameters(uint32_t length, const Common::string &newKey,
                                                                 uint32_t generation) const
{
    // Needs a length of at least 28, since the generation ends at byte 27.
    std::vector<unsigned char> parameters(length);
    placeKey(parameters.data() + 4);
    placeKeyText(parameters.data() + 12, newKey);
    putBigEndian(parameters.data() + 24, generation, 4);
    return parameters;
}

bool AccessControlCommand::sendParameters(SCSIDevice &device, ScsiRequest &request,
                                          std::vector<unsigned char> &parameters, uint32_t listLength)
{
    putBigEndian(cdb() + 10, listLength, 4);
    setTransfer(kScsiDataOut, parameters.data(), static_cast<uint32_t>(parameters.size()));
    return sendOnce(device, request);
}
