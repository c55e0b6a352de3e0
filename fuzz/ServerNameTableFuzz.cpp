// The server-name table as a controller answers it and the initiator ids that hosts type: a table
// gives at most 63 records whatever count it claims, an 8-byte identifier always as 16
// hexadecimal digits and a text one of at most 16 characters, and written back it reads the same;
// an id is taken only in the form's characters and lengths, upper-cased.
#include "operations/settings/HostIdentifierForm.h"
#include "operations/settings/ServerNameTable.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkTable(const uint8_t *data, std::size_t size, bool binary)
{
    ServerNameBuffer table{};
    std::memcpy(&table, data, std::min(size, sizeof table));
    const std::vector<Operations::ServerNameRecord> records = Operations::readServerNameTable(table, binary);
    require(records.size() <= maxServerNameEntries);
    for (const Operations::ServerNameRecord &record : records)
        require(binary ? record.identifier.size() == 16 : record.identifier.size() <= 16);
    ServerNameBuffer written{};
    require(Operations::writeServerNameTable(records, binary, written));
    const std::vector<Operations::ServerNameRecord> again = Operations::readServerNameTable(written, binary);
    require(again.size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        require(again[i].identifier == records[i].identifier && again[i].name == records[i].name);
}

void checkIdentifier(const std::string &text, Operations::HostIdentifierForm form)
{
    const Common::string value(text.c_str());
    const std::optional<Common::string> checked = Operations::checkedIdentifier(value, form);
    if (!checked)
        return;
    const std::string taken = checked->c_str();
    require(taken.size() == static_cast<std::size_t>(value.size()));
    if (Operations::isBinary(form))
        require(taken.size() == 16 && taken.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    else
        require(!taken.empty() && taken.size() <= 16);
    for (char c : taken)
        require(std::isalnum(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    checkTable(data + 1, size - 1, binary);
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    for (auto form : {Operations::HostIdentifierForm::Text, Operations::HostIdentifierForm::FibreChannel,
                      Operations::HostIdentifierForm::Sas})
        checkIdentifier(text, form);
    return 0;
}
