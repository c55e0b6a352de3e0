// Version blocks of any bytes, read from a file's end and looked up: every answer stays within the
// block, and a block read from a file is exactly the size the file names.
#include "fuzz/FuzzSupport.h"
#include "platform/version/VersionResource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

const std::string &scratchFile()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/kiva-version-fuzz-XXXXXX";
        require(mkdtemp(pattern) != nullptr);
        return std::string(pattern) + "/x.dll";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::vector<std::uint8_t> block(data, data + size);
    version::FixedVersion fixed;
    require(version::queryFixed(block, fixed) == (size >= 16));
    std::u16string text;
    version::queryString(block, u"\\StringFileInfo\\040904B0\\CompanyName", text);
    require(text.size() <= size / 2);

    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    const std::u16string path(scratchFile().begin(), scratchFile().end());
    std::vector<std::uint8_t> read;
    const std::uint32_t named = version::infoSize(path);
    fuzzsupport::reached(named != 0, "the version block of a file");
    require(version::readInfo(path, read) == (named != 0));
    require(read.size() == named || named == 0);
    require(named <= size);
    return 0;
}
