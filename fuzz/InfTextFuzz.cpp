// INF text of any bytes and encoding: the parser answers a file only with a signature, every
// section it names is found again, and every line's fields read within their count.
#include "fuzz/FuzzSupport.h"
#include "platform/inf/InfFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const auto file = inf::InfFile::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    fuzzsupport::reached(file != nullptr, "the INF parser");
    if (file == nullptr)
        return 0;
    const inf::InfLine *signature = file->line(u"Version", u"Signature");
    require(signature != nullptr && !signature->field(1).empty());
    for (const std::u16string &name : file->sectionNames()) {
        const std::vector<inf::InfLine> *lines = file->section(name);
        require(lines != nullptr);
        for (const inf::InfLine &line : *lines) {
            require(line.field(0) == line.key);
            require(line.field(line.fieldCount() + 1).empty());
        }
    }
    return 0;
}
