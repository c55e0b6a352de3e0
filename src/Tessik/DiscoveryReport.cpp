#include "src/Tessik/DiscoveryReport.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/EngineText.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/VersionNumber.h"

#include "foundation/Logging.h"
#include "foundation/XmlEscape.h"
#include "platform/files/WindowsPath.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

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

} // namespace

int discoveryPrintf(const char *format, ...)
{
    const EngineState &state = engineState();
    if (!state.discoveryMode || state.reportFile == nullptr)
        return state.discoveryMode ? 1 : 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(state.reportFile, format, arguments);
    va_end(arguments);
    return written;
}

bool openDiscoveryReport()
{
    EngineState &state = engineState();
    // A rediscovery replaces the report: the stream of the earlier one is closed first, or its
    // buffered lines would overwrite the finished report when the process ends.
    if (state.reportFile != nullptr)
        std::fclose(state.reportFile);
    state.reportFile = std::fopen(files::nativePath(state.discoveryFile).c_str(), "w");
    if (state.reportFile == nullptr) {
        util::log("Failed to open XML output file %s - %s", state.discoveryFile.c_str(), std::strerror(errno));
        util::log("%s: Configuration error: %s", "Quarn Storage Enclosure ROM Flash", timestampText().c_str());
        // Nothing was written, so the run must not answer as if it had succeeded.
        engine().setStatus(STATUS_NOT_USABLE);
        return false;
    }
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

void closeDiscoveryReport()
{
    EngineState &state = engineState();
    discoveryPrintf("</devices>\n");
    discoveryPrintf("</quarn_rom_discovery>\n");
    if (state.reportFile != nullptr)
        std::fclose(state.reportFile);
    state.reportFile = nullptr;
}
