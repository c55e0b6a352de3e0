// The payload dictionary's field parse and format over every registered record: any text parsed
// into any field writes only that field's bytes, and a field's text reads back to the same text.
#include "commands/PayloadDictionary.h"
#include "commands/PayloadStructure.h"
#include "commands/RegisterPayloadStructures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Guard bytes on both sides of the record: a write outside the field shows there or in the rest
// of the record.
constexpr std::size_t kGuard = 16;
constexpr uint8_t kFill = 0xA5;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool untouchedOutside(const std::vector<uint8_t> &bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((i < from || i >= to) && bytes[i] != kFill)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const bool registered = (RegisterPayloadStructures(false), true);
    (void)registered;
    if (size < 2 || PayloadDictionary::fieldCount() == 0)
        return 0;
    const PayloadDictionary::FieldRow &field =
        PayloadDictionary::fieldRow((uint32_t(data[0]) << 8 | data[1]) % PayloadDictionary::fieldCount());
    const PayloadDictionary::StructureRow &record = PayloadDictionary::structureRow(field.structure);
    if (record.size <= 0)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 2);
    const Common::string input(text, static_cast<int>(strnlen(text, size - 2)));

    std::vector<uint8_t> bytes(kGuard + record.size + kGuard, kFill);
    PayloadStructure structure(record.name, bytes.data() + kGuard);
    structure.parseField(field.name, input);
    require(untouchedOutside(bytes, kGuard + field.offset, kGuard + field.offset + field.size));

    const Common::string formatted = structure.formatField(field.name);
    std::vector<uint8_t> again(bytes.size(), kFill);
    PayloadStructure copy(record.name, again.data() + kGuard);
    copy.parseField(field.name, formatted);
    require(copy.formatField(field.name) == formatted);
    return 0;
}
