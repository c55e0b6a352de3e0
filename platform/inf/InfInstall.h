#pragma once

#include "platform/inf/InfFile.h"
#include "platform/registry/RegistryHandle.h"

#include <cstdint>
#include <string_view>

// Stands in for the system's installation of an INF section's parts. The registry parts are
// written: "AddReg" and "DelReg" lists, with "HKR" meaning the key given as the relative root.
// Every other part that the flags select (log configuration, INI files, INI to registry, profile
// items) is accepted and noted in the log of platform/inf/InfControl.h. File copies are never
// made here. Answers are the system's error codes.
namespace inf {

constexpr std::uint32_t partLogConfig = 0x01;
constexpr std::uint32_t partIniFiles = 0x02;
constexpr std::uint32_t partRegistry = 0x04;
constexpr std::uint32_t partIni2Reg = 0x08;
constexpr std::uint32_t partProfileItems = 0x100;

constexpr std::uint32_t errorSectionNotFound = 0xE0000102;
constexpr std::uint32_t errorBadRegistryLine = 13;

std::uint32_t installSection(const InfFile &file, std::u16string_view section, std::uint32_t parts,
                             const registry::Handle &relativeRoot);

// The section's "AddService" lines create services through the service manager, reading the
// named service-install section ("DisplayName", "ServiceType", "StartType", "ErrorControl",
// "ServiceBinary", "LoadOrderGroup"); its "DelService" lines delete them. A service that exists or
// whose display name is in use gives that error, after the other lines are done.
std::uint32_t installServices(const InfFile &file, std::u16string_view section);

} // namespace inf
