/*
 * Converts between the controller's fixed-size server-name table and a vector of records, and
 * sends such a table back. Names pass through as raw bytes in both directions, while identifiers
 * become text and are turned back into field bytes. The binary flag picks the identifier's form,
 * so one table needs the same flag for reading and writing. Sending builds the table first, so a
 * list that is too long fails before a command exists.
 */
#include "operations/settings/ServerNameTable.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/Vocabulary.h"
#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"

#include <algorithm>
#include <cstring>

namespace Operations {
namespace {

constexpr int kBinaryIdentifier = 8;
constexpr int kTextIdentifier = 16;

// Digit pairs past the text's end are never read; a lone last digit is left out.
void placeIdentifier(const Common::string &identifier, bool binary, uint8_t (&field)[16])
{
    if (!binary) {
        // A text of 16 or more bytes fills the field and leaves no terminator; a shorter one
        // leaves the tail as it was, zero in a freshly cleared table.
        std::memcpy(field, identifier.c_str(), static_cast<std::size_t>(std::min(identifier.size(), kTextIdentifier)));
        return;
    }
    // Two digits make one byte: 16 digits fill bytes 0 to 7, while five digits fill only two,
    // since at index 2 the test 5 < 5 fails.
    for (int at = 0; at < kBinaryIdentifier && 2 * at + 1 < identifier.size(); ++at)
        field[at] = Common::hexDigitsToByte(identifier.c_str() + 2 * at);
}

} // namespace

std::vector<ServerNameRecord> readServerNameTable(const ServerNameBuffer &table, bool binary)
{
    const unsigned count = std::min<unsigned>(table.wEntryCount, maxServerNameEntries);
    std::vector<ServerNameRecord> records(count);
    for (unsigned i = 0; i < count; ++i) {
        const ServerNameEntry &entry = table.entries[i];
        records[i].identifier = binary ? Common::toHexString(entry.bIdentifier, kBinaryIdentifier, "")
                                       : Common::fromFixedField(entry.bIdentifier, kTextIdentifier);
        std::copy(std::begin(entry.sName), std::end(entry.sName), records[i].name.begin());
    }
    return records;
}

bool writeServerNameTable(const std::vector<ServerNameRecord> &records, bool binary, ServerNameBuffer &table)
{
    if (records.size() > maxServerNameEntries)
        return false;
    // Clearing comes after the size check, so a refusal leaves the table alone, and before the
    // copying, because placeIdentifier does not zero the bytes it skips.
    table = ServerNameBuffer{};
    table.wEntryCount = static_cast<uint16_t>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::copy(records[i].name.begin(), records[i].name.end(), table.entries[i].sName);
        placeIdentifier(records[i].identifier, binary, table.entries[i].bIdentifier);
    }
    return true;
}

void sendServerNameTable(const std::vector<ServerNameRecord> &records, bool binary, BMICDevice &device,
                         Core::OperationReturn &result)
{
    // A failure of an earlier step stays in the result and stops the write.
    if (!result.IsSuccess())
        return;
    Common::copy_ptr<ServerNameBuffer> table;
    if (!writeServerNameTable(records, binary, *table)) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        return;
    }
    SetControllerCommand<WriteServerNameTrait> write(table, 0, 0);
    runBmicCommand(write, &device, result);
}

std::array<char, 16> connectionNameField(const Common::string &name)
{
    // The braces zero the array, which pads a short name; a name of 16 bytes or more ends without
    // a terminator.
    std::array<char, 16> field{};
    std::copy_n(name.c_str(), std::min<std::size_t>(static_cast<std::size_t>(name.size()), field.size()),
                field.begin());
    return field;
}

} // namespace Operations
