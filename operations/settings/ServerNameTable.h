#pragma once

#include "commands/ServerNameBuffer.h"
#include "core/OperationReturn.h"
#include "foundation/String.h"
#include "transport/BMICDevice.h"

#include <array>
#include <vector>

namespace Operations {

// One record of a storage system's server-name table: the host's identifier as text and its
// connection name as the table holds it, all 16 bytes, so an unchanged record goes back unchanged.
struct ServerNameRecord {
    Common::string identifier;
    std::array<char, 16> name{};
};

// The table's records in its order, at most 63 whatever count the controller claims; identifiers
// in the 8-byte form as 16 upper-case hexadecimal digits, else as text up to the first zero byte.
std::vector<ServerNameRecord> readServerNameTable(const ServerNameBuffer &table, bool binary);

// A zero-filled table of the records in the given order. False, with the table untouched, when
// there are more than 63: the table cannot hold them and no host's record may silently go.
bool writeServerNameTable(const std::vector<ServerNameRecord> &records, bool binary, ServerNameBuffer &table);

// Writes the records (BMIC 0xD6) through the device, into the result as a step of a chain; more
// than 63 records fail the result and nothing is sent.
void sendServerNameTable(const std::vector<ServerNameRecord> &records, bool binary, BMICDevice &device,
                         Core::OperationReturn &result);

// The name's first 16 bytes, zero-padded.
std::array<char, 16> connectionNameField(const Common::string &name);

} // namespace Operations
