/*
 * Sets and resets a SEP's pair of configuration modes. The write command changes only entry 0, the
 * NVRAM mode; entry 1, the current mode, follows when resetConfigurationMode copies it. Both mark
 * the pair as changed, which is what makes it part of the saved state.
 */
#include "platform/ostrel/SepConfigurationMode.h"

namespace OstrelSim {
namespace {

constexpr uint8_t kWriteConfigurationMode = 0x27;
constexpr uint8_t kModes = 8;
constexpr std::size_t kCdbLength = 10;

void writeConfigurationMode(Exchange &exchange)
{
    TargetModel &sep = *exchange.device().target;
    if (!sep.configurationModes) {
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
        return;
    }
    std::span<const uint8_t> cdb = exchange.request().cdb;
    if (cdb.size() < kCdbLength || cdb[2] >= kModes) {
        exchange.refuseField();
        return;
    }
    (*sep.configurationModes)[0] = cdb[2];
    sep.configurationModesChanged = true;
}

} // namespace

void addSepConfigurationMode(ResponderTable &table)
{
    table.add(DeviceKind::Sep, RequestFamily::Scsi, kWriteConfigurationMode, writeConfigurationMode);
}

void resetConfigurationMode(Device &sep)
{
    auto &modes = sep.target->configurationModes;
    // Entries that already agree leave the changed mark as it is.
    if (!modes || (*modes)[1] == (*modes)[0])
        return;
    (*modes)[1] = (*modes)[0];
    sep.target->configurationModesChanged = true;
}

} // namespace OstrelSim
