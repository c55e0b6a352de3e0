#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"

#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "foundation/error/Assertion.h"
#include "operations/flash/SEPFlashImage.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char engineVersionText[] = "1.0.0.8 - Build local - Jan 18 2012 06:13:21";

TessikFlash::TessikFlash() = default;

TessikFlash::~TessikFlash()
{
    discardDiscoveryReport();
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
    optionsUsed_ = parseOptions(argc, argv);
    if (optionsUsed_)
        run(engineVersionText, argc, argv);
    const int answer = status_;
    if (status_ == STATUS_HELP_SHOWN)
        status_ = STATUS_NOTHING_TO_FLASH;
    statusOfOptions_ = status_;
    return answer;
}

void TessikFlash::reset()
{
    discovered_ = false;
    // A status of 7 left by an image or a report that could not be used is asked of them again, as
    // they are at the next discovery; one left by rejected options stays, as the options do.
    if (status_ == STATUS_NOT_USABLE)
        status_ = statusOfOptions_;
    // Discovery appends its targets; a rerun after WrapUp starts from none.
    flashTargets_.clear();
    // A report that Install did not write out is not written by a later one either.
    discardDiscoveryReport();
}

namespace {

// Reads up to `size` bytes; fewer only at the file's end or on an error.
std::size_t readWhole(int descriptor, std::uint8_t *into, std::size_t size)
{
    std::size_t count = 0;
    while (count < size) {
        const ssize_t read = ::read(descriptor, into + count, size - count);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        count += static_cast<std::size_t>(read);
    }
    return count;
}

// What a file that is not regular is, for the line that refuses it as the image.
const char *irregularKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISFIFO(mode))
        return "it is a pipe";
    return "it is not a regular file";
}

} // namespace

int TessikFlash::readRomImage(const std::string &fileName)
{
    engineState().imageProblem.clear();
    const std::string path = files::nativePath(fileName);
    // A FIFO or a device would block the open or the read (the host holds its state lock all the
    // while) or never end: only a regular file is an image. It is looked at before it is opened,
    // and the opened file is looked at again, without waiting, in case the name was swapped.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return refuseIrregularImage(fileName, status.st_mode);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int number = errno;
        const std::string shown = Common::printable(fileName);
        print("Error: ROM image file \"%s\" could not be opened\n", shown.c_str());
        util::log("Unable to open ROM image %s - %s", shown.c_str(), std::strerror(number));
        noteUnusableImage(fileName, std::strerror(number));
        return STATUS_NOT_USABLE;
    }
    const int answer = readOpenImage(descriptor, fileName);
    ::close(descriptor);
    return answer;
}

int TessikFlash::readOpenImage(int descriptor, const std::string &fileName)
{
    const std::string shownName = Common::printable(fileName);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int number = errno;
        print("Error: ROM image file \"%s\" could not be accessed\n", shownName.c_str());
        util::log("Unable to stat ROM image %s - %s", shownName.c_str(), std::strerror(number));
        noteUnusableImage(fileName, std::strerror(number));
        return STATUS_NOT_USABLE;
    }
    if (!S_ISREG(status.st_mode))
        return refuseIrregularImage(fileName, status.st_mode);
    // Checked before a byte is read: a huge file would otherwise be read whole, and no processor's
    // download places more. (An empty image is read, and refused by the flash before it sends.)
    if (status.st_size > static_cast<off_t>(kMaxSEPImageSize)) {
        print("Error: ROM image file \"%s\" is larger than the 16 MiB that the enclosure processors take\n",
              shownName.c_str());
        util::log("Unusable ROM image %s: %lld bytes", shownName.c_str(), static_cast<long long>(status.st_size));
        noteUnusableImage(fileName, "it is larger than the 16 MiB that the enclosure processors take");
        return STATUS_NOT_USABLE;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    util::log("ROM is %u bytes", static_cast<unsigned>(size));
    std::vector<std::uint8_t> &image = engineState().romImage;
    image.resize(size);
    const std::size_t count = readWhole(descriptor, image.data(), size);
    if (count != size) {
        util::log("Cannot read ROM image %s: (%d bytes read)", shownName.c_str(), static_cast<int>(count));
        noteUnusableImage(fileName, "only " + std::to_string(count) + " of its " + std::to_string(size) +
                                        " bytes could be read");
        return STATUS_NOT_USABLE;
    }
    util::log("ROM Image was %d bytes from disk", static_cast<int>(count));
    return STATUS_NOTHING_FAILED;
}

int TessikFlash::refuseIrregularImage(const std::string &fileName, mode_t mode)
{
    const std::string shownName = Common::printable(fileName);
    print("Error: ROM image file \"%s\" is not a regular file\n", shownName.c_str());
    util::log("Unusable ROM image %s: not a regular file", shownName.c_str());
    noteUnusableImage(fileName, irregularKind(mode));
    return STATUS_NOT_USABLE;
}

void TessikFlash::noteUnusableImage(const std::string &fileName, const std::string &why)
{
    // "/d" without "/i" names no image, and the discovery reads one all the same.
    if (fileName.empty()) {
        engineState().imageProblem = "No ROM image is named: the discovery reads one too, so give /i FILE";
        return;
    }
    engineState().imageProblem = "The ROM image " + files::shownPath(fileName) + " cannot be used: " + why;
}

const std::string &TessikFlash::romImageProblem()
{
    return engineState().imageProblem;
}

const std::string &TessikFlash::optionsProblem()
{
    return engineState().optionsProblem;
}

const std::string &TessikFlash::optionsReason()
{
    return engineState().optionsReason;
}
