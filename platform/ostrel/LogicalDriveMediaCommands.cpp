/*
 * Reads and writes single blocks of a logical drive's sparse media map. Both commands go through
 * the same address check and refuse the request when it finds no drive.
 */
#include "platform/ostrel/LogicalDriveMediaCommands.h"

#include <algorithm>

namespace OstrelSim {
namespace {

constexpr uint8_t kReadLogicalDrive = 0x20;
constexpr uint8_t kWriteLogicalDrive = 0x30;

// The addressed drive, when it exists and the block lies on it.
LogicalDriveModel *addressedDrive(Exchange &exchange)
{
    Device *drive = exchange.device().controller->logicalDrive(exchange.request().index);
    if (drive == nullptr)
        return nullptr;
    LogicalDriveModel &model = *drive->logicalDrive;
    // A drive with a block count of 0 has no upper limit here; with 100 blocks, 99 is the last
    // accepted number.
    if (model.blocks != 0 && exchange.request().parameter >= model.blocks)
        return nullptr;
    return &model;
}

void readBlock(Exchange &exchange)
{
    LogicalDriveModel *drive = addressedDrive(exchange);
    if (drive == nullptr) {
        exchange.refuseField();
        return;
    }
    // Uses find and not the index operator, so that reading an absent block does not add it to the
    // map.
    const auto found = drive->media.find(exchange.request().parameter);
    exchange.sendData(found == drive->media.end() ? Block{} : found->second);
}

void writeBlock(Exchange &exchange)
{
    LogicalDriveModel *drive = addressedDrive(exchange);
    const std::span<const uint8_t> data = exchange.receivedData();
    // Checked before the map is indexed, because indexing creates the entry; a refused write thus
    // leaves none behind. Data beyond 512 bytes is ignored.
    if (drive == nullptr || data.size() < sizeof(Block)) {
        exchange.refuseField();
        return;
    }
    Block &block = drive->media[exchange.request().parameter];
    std::copy_n(data.begin(), block.size(), block.begin());
}

} // namespace

void addLogicalDriveMedia(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kReadLogicalDrive, readBlock);
        table.add(kind, RequestFamily::Bmic, kWriteLogicalDrive, writeBlock);
    }
}

} // namespace OstrelSim
