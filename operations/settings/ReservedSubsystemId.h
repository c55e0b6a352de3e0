#pragma once

#include <cstdint>
#include <optional>

// The subsystem id of the controller record that keeps the second place of the system ROM's
// controller boot order: low 16 bits 0xFFFF, high 16 bits a PCI vendor id. The vendor id is a
// setting of the host, the environment variable KIVA_RESERVED_BOOT_VENDOR as 1 to 4 hexadecimal
// digits; with no setting, or a text that is not such a number, no record is reserved.
namespace Collection {

inline constexpr char kReservedBootVendorVariable[] = "KIVA_RESERVED_BOOT_VENDOR";

std::optional<uint32_t> ReservedSubsystemId();

} // namespace Collection
