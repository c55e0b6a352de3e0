/*
 * Reads a controller's numbered host modes into the caller's map and its generation into the
 * caller's variable; both are references and must outlive the command. The map is emptied before
 * the read, so a failure leaves it empty with the generation unchanged.
 */
#include "transport/ReportHostModes.h"

#include "foundation/TextUtilities.h"
#include "transport/ScsiTransferKind.h"

#include <vector>

namespace {

constexpr uint32_t kModesHeader = 8;
constexpr uint32_t kModeRecord = 20;
constexpr uint32_t kName = 4;
constexpr int kNameLength = 16;

} // namespace

ReportHostModes::ReportHostModes(Common::map<unsigned char, Common::string> &modes, uint32_t &generation)
    : AccessControlCommand({0x86, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn),
      modes_(modes),
      generation_(generation)
{
}

// Records are taken while they lie within the data length and the reply buffer.
bool ReportHostModes::issue(SCSIDevice &device, ScsiRequest &request)
{
    modes_.clear();
    std::vector<unsigned char> reply(kReplyLength);
    if (!readWithKey(device, request, reply.data(), kReplyLength))
        return false;
    generation_ = generationOf(reply.data());
    const ReplyView report = reportView(reply);
    // Byte 0 is the map key, so a repeated number keeps the last name; 2588 bytes hold at most 129
    // records.
    for (uint64_t at = kModesHeader; report.has(at, kModeRecord); at += kModeRecord)
        modes_[report.at(at)[0]] = Common::fromFixedField(report.at(at + kName), kNameLength);
    return true;
}
