#include "src/Tessik/DiscoveryReport.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/EngineText.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/VersionNumber.h"

#include "foundation/Logging.h"
#include "foundation/XmlEscape.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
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

// A device or a pipe cannot be replaced by renaming a new file over it (as root that would remove
// the device): it is opened at once, without waiting for a reader, and written in place.
bool openInPlace(EngineState &state, const std::string &path)
{
    state.reportDevice = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (state.reportDevice < 0)
        return false;
    // Only the open must not wait: the report's writes wait for a reader as any writer does.
    const int flags = ::fcntl(state.reportDevice, F_GETFL);
    ::fcntl(state.reportDevice, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

// Whether the report can be written where it is named: a file that can be written, or a new one in
// a folder that takes new files. Sets errno when it cannot.
bool writable(const std::string &path)
{
    if (::access(path.c_str(), F_OK) == 0)
        return ::access(path.c_str(), W_OK) == 0;
    if (errno != ENOENT)
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

// Writes the gathered report out: in place, or as a new file renamed over the named one once it
// is whole. Sets errno when it fails.
bool writeOut(const EngineState &state)
{
    if (state.reportDevice >= 0)
        return files::writeAll(state.reportDevice, state.reportText);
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
    struct stat status {};
    const bool inPlace = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    if (inPlace ? !openInPlace(state, path) : !writable(path)) {
        util::log("Failed to open XML output file %s - %s", state.discoveryFile.c_str(), std::strerror(errno));
        util::log("%s: Configuration error: %s", "Quarn Storage Enclosure ROM Flash", timestampText().c_str());
        // Nothing was written, so the run must not answer as if it had succeeded.
        engine().setStatus(STATUS_NOT_USABLE);
        return false;
    }
    state.reportOpen = true;
    state.reportPath = path;
    util::log("Writing Discovery XML to %s\n", state.discoveryFile.c_str());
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
        util::log("Failed to write XML output file %s - %s", state.discoveryFile.c_str(), std::strerror(number));
    forgetReport(state);
    return written;
}

void discardDiscoveryReport()
{
    forgetReport(engineState());
}
