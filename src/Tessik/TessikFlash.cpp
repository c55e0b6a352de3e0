#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"

#include "foundation/Logging.h"
#include "foundation/error/Assertion.h"
#include "operations/flash/SEPFlashImage.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

const char engineVersionText[] = "1.0.0.8 - Build local - Jan 18 2012 06:13:21";

TessikFlash::TessikFlash() = default;

TessikFlash::~TessikFlash()
{
    forget(this);
}

TessikFlash *createEngine()
{
    auto *made = new TessikFlash;
    PellisComponent::replace(made);
    engine().flashTargets().clear();
    return made;
}

namespace {
// The engine exists from the moment the component is loaded until the process ends.
[[maybe_unused]] TessikFlash *const loadedEngine = createEngine();
} // namespace

TessikFlash &engine()
{
    auto *registered = dynamic_cast<TessikFlash *>(PellisComponent::registered());
    if (registered == nullptr)
        error::raiseAssertion("src/Tessik", __LINE__, "SC_Ptr != 0");
    return *registered;
}

int TessikFlash::init(int argc, const char *const *argv)
{
    upgradeAllowed_ = true;
    rebootRequired_ = true;
    downgradeAllowed_ = false;
    rewriteAllowed_ = false;
    name_ = "Qev Firmware Flash Engine";
    duration_ = 300;
    deviceType_ = "SEP";
    engineLogName_ = "Qev-Z7100.log";
    if (parseOptions(argc, argv)) {
        run(engineVersionText, argc, argv);
        return status_;
    }
    if (status_ == STATUS_HELP_SHOWN) {
        status_ = STATUS_NOTHING_TO_FLASH;
        return STATUS_HELP_SHOWN;
    }
    return status_;
}

void TessikFlash::reset()
{
    discovered_ = false;
    // Discovery appends its targets; a rerun after WrapUp starts from none.
    flashTargets_.clear();
}

int TessikFlash::readRomImage(const std::string &fileName)
{
    const std::string path = files::nativePath(fileName);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int number = errno;
        print("Error: ROM image file \"%s\" could not be opened\n", fileName.c_str());
        util::log("Unable to open ROM image %s - %s", fileName.c_str(), std::strerror(number));
        return STATUS_NOT_USABLE;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int number = errno;
        print("Error: ROM image file \"%s\" could not be accessed\n", fileName.c_str());
        util::log("Unable to stat ROM image %s - %s", fileName.c_str(), std::strerror(number));
        return STATUS_NOT_USABLE;
    }
    // Checked before a byte is read: a huge file would otherwise be read whole, and no processor's
    // download places more. (An empty image is read, and refused by the flash before it sends.)
    if (status.st_size > static_cast<off_t>(kMaxSEPImageSize)) {
        print("Error: ROM image file \"%s\" is larger than the 16 MiB that the enclosure processors take\n",
              fileName.c_str());
        util::log("Unusable ROM image %s: %lld bytes", fileName.c_str(), static_cast<long long>(status.st_size));
        return STATUS_NOT_USABLE;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    util::log("ROM is %u bytes", static_cast<unsigned>(size));
    std::vector<std::uint8_t> &image = engineState().romImage;
    image.resize(size);
    file.read(reinterpret_cast<char *>(image.data()), static_cast<std::streamsize>(size));
    const auto count = static_cast<std::size_t>(file.gcount());
    if (count != size) {
        util::log("Cannot read ROM image %s: (%d bytes read)", fileName.c_str(), static_cast<int>(count));
        return STATUS_NOT_USABLE;
    }
    util::log("ROM Image was %d bytes from disk", static_cast<int>(count));
    return STATUS_NOTHING_FAILED;
}
