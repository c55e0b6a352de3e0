#include "src/Tessik/DiscoveryReport.h"

#include "src/Tessik/EngineFiles.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/EngineText.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/VersionNumber.h"

#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "foundation/Utf.h"
#include "foundation/XmlEscape.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *actionText(float deviceVersion, float romVersion)
{
    if (versionNewer(deviceVersion, romVersion))
        return "upgrade";
    return versionsEqual(deviceVersion, romVersion) ? "rewrite" : "downgrade";
}

void writeHead()
{
    const EngineState &state = engineState();
    discoveryPrintf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    discoveryPrintf("<quarn_rom_discovery version=\"2.0.0.0\">\n");
    discoveryPrintf("<type value=\"%s\"/>\n", Common::xmlEscaped(state.productLine).c_str());
    if (state.targetList.empty())
        discoveryPrintf("<alt_name value=\"ROM Flash for Quarn Storage enclosure firmware\"/>\n");
    else
        discoveryPrintf("<alt_name value=\"ROM Flash for %s enclosure firmware\"/>\n",
                        Common::xmlEscaped(TessikFlash::applicableProductsText()).c_str());
    if (!state.romVersion.empty())
        discoveryPrintf("<version value=\"%s\" />\n", Common::xmlEscaped(state.romVersion).c_str());
    discoveryPrintf("<takes_effect value=\"deferred\"/>\n");
    discoveryPrintf("<devices>\n");
}

// 0 when the file holds the room for `length` bytes, else the system's error number. Where the file
// system cannot reserve room, the C library writes zeros only into holes and past the end.
int reserveSpace(int descriptor, std::size_t length)
{
    if (length == 0)
        return 0;
    return ::posix_fallocate(descriptor, 0, static_cast<off_t>(length));
}

void refuse(EngineFile &report, const std::string &reason, int error)
{
    report.reason = reason;
    report.error = error;
}

// The options reach the engine through the host's UTF-16 command line, where a byte that is not
// UTF-8 becomes U+FFFD and an unpaired surrogate U+001A: a name that holds either, or that is not
// UTF-8 itself, is not the name that was given, and two such names would write one file.
bool carriedExactly(const std::string &name)
{
    return util::isWellFormedUtf8(name) && name.find("\xEF\xBF\xBD") == std::string::npos &&
           name.find('\x1A') == std::string::npos;
}

// Opens the report to be written in place, held from the check to the write so that the write goes
// where the check looked. Only the open must not wait: the report's writes wait for a reader as any
// writer does (the routine's open clears O_NONBLOCK).
bool openInPlace(EngineState &state, EngineFile &report, bool device)
{
    openChecked(report, O_WRONLY, 0, device);
    state.reportDevice = report.descriptor;
    return report.descriptor >= 0;
}

// Where the named report can be written, looked at before discovery runs and kept to at the end. A
// device or a pipe cannot be replaced by renaming a new file over it (as root that would remove the
// device): it is written in place, and only when it is the user's or root's, or another user would
// read the report. A file is replaced by a new one renamed over it where the folder takes new files;
// where it takes none, a file that can be written is written in place, as the engine did before it
// renamed. Another user's link on the way, another user's file in a shared sticky folder, a missing
// folder, or a file that can be written neither way is refused.
bool checkReport(EngineState &state, EngineFile &report)
{
    if (!carriedExactly(state.discoveryFile)) {
        refuse(report, "its name holds bytes that are not UTF-8 (U+FFFD or U+001A in their place), so no file of "
                       "exactly that name can be written",
               EILSEQ);
        return false;
    }
    if (!report.place)
        return false;
    const files::GuardedPath &place = *report.place;
    struct stat status {};
    const bool exists = files::statusOf(place, status);
    // Not even opened when it is another user's: opening a device can act on it, and a pipe's
    // reader would see a writer come. The run's own standard output is its own, whoever made it.
    if (exists && !S_ISREG(status.st_mode) && !place.ownDescriptor && status.st_uid != ::geteuid() &&
        status.st_uid != 0) {
        refuse(report, "the device or pipe belongs to another user", EACCES);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode))
        return openInPlace(state, report, true);
    if (exists && !files::mayReplace(place)) {
        refuse(report, "it belongs to another user in a folder that others can write", EACCES);
        return false;
    }
    const bool folderTakesFiles = ::faccessat(place.folder, ".", W_OK | X_OK, 0) == 0;
    const int folderError = errno;
    if (exists && ::faccessat(place.folder, place.name.c_str(), W_OK, 0) != 0) {
        refuse(report, std::strerror(errno), errno);
        return false;
    }
    if (folderTakesFiles)
        return true;
    if (!exists) {
        refuse(report, std::string("its folder takes no new file: ") + std::strerror(folderError), folderError);
        return false;
    }
    return openInPlace(state, report, false);
}

// A file written in place ends where the report ends; a device or a pipe takes the bytes as they come.
// The file's space for the new report is taken before its first byte changes: a full disk or a
// file-size limit then fails the write and leaves the previous report whole, never a part of one.
bool writeInPlace(int descriptor, const std::string &text)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode))
        return files::writeAll(descriptor, text);
    if (const int refused = reserveSpace(descriptor, text.size())) {
        errno = refused;
        return false;
    }
    return files::writeAll(descriptor, text) && ::ftruncate(descriptor, static_cast<off_t>(text.size())) == 0;
}

// Writes the gathered report out: in place, or as a new file renamed over the named one once it
// is whole. Sets errno when it fails.
bool writeOut(const EngineState &state)
{
    if (state.reportDevice >= 0)
        return writeInPlace(state.reportDevice, state.reportText);
    errno = 0;
    if (files::replaceWholeFile(state.reportPath, state.reportText))
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

void forgetReport(EngineState &state)
{
    if (state.reportDevice >= 0)
        ::close(state.reportDevice);
    state.reportDevice = -1;
    state.reportOpen = false;
    state.reportText.clear();
    state.reportPath.clear();
    state.reportProblem.clear();
}

} // namespace

int discoveryPrintf(const char *format, ...)
{
    EngineState &state = engineState();
    if (!state.discoveryMode || !state.reportOpen)
        return state.discoveryMode ? 1 : 0;
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length > 0) {
        const std::size_t end = state.reportText.size();
        state.reportText.resize(end + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(state.reportText.data() + end, static_cast<std::size_t>(length) + 1, format, arguments);
        state.reportText.resize(end + static_cast<std::size_t>(length));
    }
    va_end(arguments);
    return length;
}

bool openDiscoveryReport()
{
    EngineState &state = engineState();
    // A rediscovery replaces the report: what the earlier one gathered is dropped.
    forgetReport(state);
    const std::string path = files::nativePath(state.discoveryFile);
    EngineFile report = guardEngineFile(path, files::MakeFolders::No);
    if (!checkReport(state, report)) {
        util::log("Failed to open XML output file %s - %s", Common::printable(state.discoveryFile).c_str(), std::strerror(report.error));
        util::log("%s: Configuration error: %s", "Quarn Storage Enclosure ROM Flash", timestampText().c_str());
        // A relative name is taken from the folder the engine runs in: the line names the file.
        state.reportProblem =
            "The discovery report " + files::shownPath(state.discoveryFile) + " cannot be written: " + report.reason;
        // Nothing was written, so the run must not answer as if it had succeeded.
        engine().setStatus(STATUS_NOT_USABLE);
        return false;
    }
    state.reportOpen = true;
    state.reportPath = path;
    util::log("Writing Discovery XML to %s\n", Common::printable(state.discoveryFile).c_str());
    writeHead();
    return true;
}

void writeReportDevice(const std::string &productId, const char *type, const std::string &activeVersion,
                       float deviceVersion, float romVersion)
{
    const EngineState &state = engineState();
    const std::string id = Common::xmlEscaped(productId);
    discoveryPrintf("<device>\n");
    discoveryPrintf("<device_id value=\"%s\"/>\n", id.c_str());
    discoveryPrintf("<product_id value=\"%s\"/>\n", id.c_str());
    discoveryPrintf("<fw_item>\n");
    discoveryPrintf("<type value=\"%s\"/>\n", type);
    discoveryPrintf("<version value=\"%s\"/>\n", Common::xmlEscaped(state.romVersion).c_str());
    discoveryPrintf("<active_version value=\"%s\"/>\n", Common::xmlEscaped(activeVersion).c_str());
    discoveryPrintf("<action value=\"%s\"/>\n", actionText(deviceVersion, romVersion));
    discoveryPrintf("<duration value=\"%u\"/>\n", state.flashDuration);
    discoveryPrintf("<shared value=\"no\"/>\n");
    discoveryPrintf("</fw_item>\n");
    discoveryPrintf("</device>\n");
}

bool closeDiscoveryReport()
{
    EngineState &state = engineState();
    if (!state.reportOpen)
        return false;
    discoveryPrintf("</devices>\n");
    discoveryPrintf("</quarn_rom_discovery>\n");
    bool written = writeOut(state);
    int number = errno;
    // A device may report a failed write only when it is closed.
    if (const int device = std::exchange(state.reportDevice, -1); device >= 0 && ::close(device) != 0 && written) {
        written = false;
        number = errno;
    }
    if (!written)
        util::log("Failed to write XML output file %s - %s", Common::printable(state.discoveryFile).c_str(), std::strerror(number));
    forgetReport(state);
    return written;
}

void discardDiscoveryReport()
{
    forgetReport(engineState());
}

const std::string &discoveryReportProblem()
{
    return engineState().reportProblem;
}
