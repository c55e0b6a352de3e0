#pragma once

#include "platform/ostrel/TargetModel.h"

#include <cstdint>
#include <vector>

namespace OstrelSim {

// The data a drive gives about itself, built from its model: SCSI inquiry and vital-product-data
// pages, mode page 4, log pages, and the ATA identify data and logs of a SATA drive.
namespace DriveReplies {

std::vector<uint8_t> standardInquiry(const TargetModel &drive);
// Empty for a page the drive does not list.
std::vector<uint8_t> vitalProductData(const TargetModel &drive, uint8_t page);
std::vector<uint8_t> rigidDiskPage(const TargetModel &drive);
// Empty for a page the drive does not have; page 0x2F from the parameter pointer given.
std::vector<uint8_t> logPage(const TargetModel &drive, uint8_t page, uint16_t parameter);
// IDENTIFY DEVICE in the byte order the device sends: little-endian words, two characters per
// word with the first in the high byte.
std::vector<uint8_t> ataIdentify(const TargetModel &drive);
// Empty for a log the drive does not have; one 512-byte sector otherwise.
std::vector<uint8_t> ataLog(const TargetModel &drive, uint8_t address);

} // namespace DriveReplies

} // namespace OstrelSim
