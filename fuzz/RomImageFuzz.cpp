// The ROM image read takes any file whole: the image holds exactly the file's bytes.
#include "src/Tessik/EngineState.h"
#include "src/Tessik/TessikFlash.h"

#include "platform/files/FilesControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static files::control::TemporaryDriveRoot root;
    // The root and the path are static, so successive inputs overwrite one file.
    static const std::string path = root.path() + "/rom.bin";
    {
        // The inner braces end this stream before readRomImage runs, so the bytes are flushed and
        // the file closed; truncation drops the tail of a longer earlier input.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    TessikFlash &flash = engine();
    flash.setSilent(true);
    require(flash.readRomImage(path) == 0);
    const std::vector<std::uint8_t> &image = engineState().romImage;
    // The sizes are compared first because this form of std::equal reads as many bytes from data
    // as the image holds.
    require(image.size() == size && (size == 0 || std::equal(image.begin(), image.end(), data)));
    return 0;
}
