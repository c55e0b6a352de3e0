// A packaged component initialised from any descriptor and install file: Init and every property
// answer without raising, and a text answer always fits its buffer with its terminator.
#include "fuzz/FuzzSupport.h"
#include "install/CBaseComponent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A folder of its own, entered once, that holds the files and the drive root.
void enterScratchFolder()
{
    static const bool entered = [] {
        char pattern[] = "/tmp/kiva-package-fuzz-XXXXXX";
        require(mkdtemp(pattern) != nullptr);
        require(chdir(pattern) == 0);
        setenv("KIVA_DRIVE_ROOT", (std::string(pattern) + "/drives").c_str(), 1);
        return true;
    }();
    (void)entered;
}

void checkText(CBaseComponent &component, int id, const char16_t *language)
{
    for (std::int32_t size : {1, 8, 300}) {
        std::u16string buffer(static_cast<std::size_t>(size) + 1, u'#');
        if (component.GetProperty(id, buffer.data(), size, language) == 1)
            require(std::char_traits<char16_t>::length(buffer.c_str()) < static_cast<std::size_t>(size));
        require(buffer[static_cast<std::size_t>(size)] == u'#');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    enterScratchFolder();
    // The first half is the descriptor, the second the install file.
    const std::size_t half = size / 2;
    std::ofstream("zvpkg.xml", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data), half);
    std::ofstream("install.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data + half), static_cast<std::streamsize>(size - half));

    CBaseComponent component;
    const int answer = component.Init();
    require(answer == 0 || answer == 1);
    fuzzsupport::reached(answer == 1, "the package descriptor's properties");
    for (const char16_t *language : {u"en", u"ja", u"fr", static_cast<const char16_t *>(nullptr)})
        for (int id = 1; id <= 4; ++id)
            checkText(component, id, language);
    std::int32_t value = 0;
    for (int id = 6; id <= 8; ++id)
        require(component.GetProperty(id, &value, sizeof value, u"en") == 1);
    return 0;
}
