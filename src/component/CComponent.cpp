#include "src/component/CComponent.h"

#include "src/component/ArgumentVector.h"
#include "src/component/StringResources.h"
#include "src/component/WideCopy.h"
#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/FlashedProcessors.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/VersionNumber.h"

#include "foundation/Logging.h"
#include "foundation/Utf.h"
#include "foundation/error/Assertion.h"
#include "install/InstallStatus.h"
#include "platform/process/ProcessCommandLine.h"

#include <cstring>

namespace {

// The framework's status texts are read into a buffer of a path's length.
constexpr int resourceLength = 260;

std::string narrowText(const char16_t *text)
{
    return text != nullptr ? util::u16tou8(text, '\x1A') : std::string();
}

// The node's text children, in their order, in UTF-8.
std::string textChildren(const CZovXMLNode *node)
{
    std::string text;
    for (const CZovXMLNode *child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetKind() == CZovXMLNode::CharacterData)
            text += narrowText(child->GetText());
    return text;
}

// The engine's reason first, where it said one, so that the host's one line names it.
void copyResourceAfter(const std::string &reason, std::uint32_t id, install::InstallStatusRecord &record)
{
    char16_t text[resourceLength] = {};
    loadString(id, text, resourceLength);
    const std::u16string line = (reason.empty() ? std::u16string() : component::wideText(reason + ". ")) + text;
    component::copyTerminated(record.text, install::InstallStatusRecord::textLength, line);
}

void copyResource(std::uint32_t id, install::InstallStatusRecord &record)
{
    copyResourceAfter({}, id, record);
}

// A line of the engine's that names what cannot be used, and why.
void copyLine(const std::string &line, install::InstallStatusRecord &record)
{
    component::copyTerminated(record.text, install::InstallStatusRecord::textLength, component::wideText(line));
}

// A processor of the product whose revision could not be read is named, first found first.
void copyDiscoveryIncomplete(const TessikFlash &flasher, install::InstallStatusRecord &record)
{
    if (flasher.unreadProcessors().empty()) {
        copyResource(IDS_DISCOVERY_INCOMPLETE, record);
        return;
    }
    char16_t text[resourceLength] = {};
    loadString(IDS_PROCESSOR_VERSION_UNREAD, text, resourceLength);
    component::copyTerminated(record.text, install::InstallStatusRecord::textLength,
                              text + component::wideText(flasher.unreadProcessors().front() + "."));
}

} // namespace

CComponent::CComponent() = default;

CComponent::~CComponent() = default;

int CComponent::Init()
{
    if (CBaseComponent::Init() == 0)
        return 0;
    try {
        m_Flasher = dynamic_cast<TessikFlash *>(PellisComponent::instance());
        if (m_Flasher == nullptr)
            error::raiseAssertion("src/component", __LINE__, "m_Flasher != 0");
        const ArgumentVector arguments = ArgumentVector::fromCommandLine(kernel::processCommandLine());
        switch (m_Flasher->init(arguments.argc, arguments.argv)) {
        case STATUS_NOTHING_FAILED:
            m_result = OptionsAccepted;
            return 1;
        case STATUS_HELP_SHOWN:
            m_result = HelpShown;
            return 0;
        case STATUS_NOT_USABLE:
            m_result = OptionsRejected;
            return 0;
        default:
            return 0;
        }
    } catch (const std::exception &) {
        return 0;
    }
}

int CComponent::Install(std::int32_t, InstallCallback, char16_t *message, std::int32_t length, const char16_t *)
{
    if (m_Flasher == nullptr)
        return 0;
    TessikFlash &flasher = engine();
    flasher.install();
    const int status = flasher.getStatus();
    if (status != STATUS_NOTHING_FAILED && status != STATUS_NOTHING_TO_FLASH) {
        // The host's line names the device that failed the install, where the log names one (a
        // worker still running past its limit may still write it).
        if (!flasher.isFlashRunning() && !flasher.installProblem().empty() && length > 10)
            component::copyTerminated(message, length, component::wideText(flasher.installProblem()));
        return 0;
    }
    util::log("Exiting with successful completion");
    return 1;
}

int CComponent::GetInstalledVersion(char16_t *buffer, std::int32_t length)
{
    if (m_Flasher == nullptr || m_Flasher->isFlashRunning())
        return 0;
    m_Flasher->discover();
    // What the processors that could not be read run is not known.
    if (m_Flasher->discoveryFailed())
        return 0;
    std::vector<FlashTarget> targets;
    engine().getTargets(targets);
    if (targets.empty())
        return 0;
    // By the version parser, not by text: "2.10" is below "10.00".
    std::string lowest = targets.front().getVersion();
    for (const FlashTarget &target : targets)
        if (versionNewer(parseVersion(target.getVersion()), parseVersion(lowest)))
            lowest = target.getVersion();
    return component::copyTerminated(buffer, length, component::wideText(lowest)) ? 1 : 0;
}

int CComponent::GetVersion(char16_t *buffer, std::int32_t length)
{
    if (m_Flasher == nullptr)
        return 0;
    return component::copyTerminated(buffer, length, component::wideText(m_Flasher->getRomVersion())) ? 1 : 0;
}

int CComponent::GetInstallStatus(void *record, std::int32_t size, const char16_t *language)
{
    const bool fits = record != nullptr && size >= static_cast<std::int32_t>(sizeof(install::InstallStatusRecord));
    // Worked on in a copy: the host's record need not be aligned, and what a failure leaves of it
    // is what had been reached.
    install::InstallStatusRecord answer{};
    if (fits)
        std::memcpy(&answer, record, sizeof answer);
    int result = 0;
    try {
        loadComponentXmlInfo(language);
        if (!fits)
            return 0;
        result = fillInstallStatus(answer);
    } catch (const std::exception &failure) {
        if (!fits)
            return 0;
        component::copyTerminated(answer.text, install::InstallStatusRecord::textLength,
                                  component::wideText(failure.what()));
        result = 0;
    }
    std::memcpy(record, &answer, sizeof answer);
    return result;
}

int CComponent::fillInstallStatus(install::InstallStatusRecord &record)
{
    record.text[0] = u'\0';
    record.status = install::Undetermined;
    // A package file that cannot be read kept the engine from being set up: the host is told
    // which file, as it is told of options it cannot use.
    if (m_Flasher == nullptr && !UnreadableFile().empty()) {
        component::copyTerminated(
            record.text, install::InstallStatusRecord::textLength,
            component::wideText(
                "The package file " + UnreadableFile() +
                " cannot be read: it is not a regular file, it is larger than 64 MiB, or it is missing parts or not "
                "well-formed."));
        record.status = install::CannotInstall;
        return 1;
    }
    if (m_Flasher == nullptr)
        return 0;
    if (m_result == HelpShown) {
        record.status = install::HardwareAbsentNotInstalled;
        return 0;
    }
    TessikFlash &flasher = engine();
    if (m_result == OptionsRejected) {
        if (const std::string &problem = TessikFlash::optionsProblem(); !problem.empty())
            copyLine(problem, record);
        else
            copyResourceAfter(TessikFlash::optionsReason(), IDS_OPTIONS_REJECTED, record);
        record.status = install::CannotInstall;
        return 1;
    }
    // The worker of an earlier install flashes from the engine's image: discovery may not run under
    // it. Undetermined, answered as a failure.
    if (flasher.isFlashRunning()) {
        copyResource(IDS_FLASH_STILL_RUNNING, record);
        return 0;
    }
    m_Flasher->discover();
    // An image that cannot be read leaves no target: that is not "no device to update".
    if (flasher.getStatus() == STATUS_NOT_USABLE) {
        // A refused image or report is named, with why, as the host names every path it cannot use.
        // The image is read first: a report problem is only this discovery's when the image was read.
        if (const std::string &image = TessikFlash::romImageProblem(); !image.empty())
            copyLine(image, record);
        else if (const std::string &report = discoveryReportProblem(); !report.empty())
            copyLine(report, record);
        else
            copyResource(IDS_NOT_USABLE, record);
        record.status = install::CannotInstall;
        return 1;
    }
    // Devices that could not be read may be ones to update: neither "nothing to update" nor a
    // version comparison can be told. Undetermined, answered as a failure.
    if (flasher.discoveryFailed()) {
        copyDiscoveryIncomplete(flasher, record);
        return 0;
    }
    // A processor that this session's install flashed and that now answers as another product, at
    // another revision or not at all fails the update by name, also when it is no longer one of the
    // "/t" products. Undetermined, answered as a failure.
    if (const std::vector<std::string> &changed = flasher.processorsAnsweringOtherwise(); !changed.empty()) {
        copyLine(FlashedProcessors::firstOf(changed, "the engine log"), record);
        return 0;
    }
    if (!flasher.getDiscoveryFile().empty()) {
        record.status = install::InstalledOlder;
        return 1;
    }
    std::vector<FlashTarget> targets;
    flasher.getTargets(targets);
    if (targets.empty()) {
        copyResource(IDS_NO_DEVICE_TO_UPDATE, record);
        record.status = install::HardwareAbsentNotInstalled;
        return 1;
    }
    for (const FlashTarget &target : targets) {
        if (target.getAction() == FlashTarget::DOWNGRADE)
            record.status = install::InstalledNewer;
        else if (target.getAction() == FlashTarget::REWRITE && record.status == install::Undetermined)
            record.status = install::InstalledSameVersion;
        else if (target.getAction() == FlashTarget::UPGRADE) {
            record.status = install::InstalledOlder;
            return 1;
        }
    }
    if (flasher.isSilent())
        return 1;
    if (record.status == install::InstalledSameVersion) {
        flasher.setUpgradeAllowed(true);
        flasher.setRewriteAllowed(true);
    } else if (record.status == install::InstalledNewer) {
        flasher.setUpgradeAllowed(false);
        flasher.setDowngradeAllowed(true);
    }
    return 1;
}

void CComponent::WrapUp()
{
    if (m_Flasher != nullptr)
        m_Flasher->reset();
}

std::string CComponent::GetXlateText(CZovXMLNode *node, const char16_t *tag, const char16_t *language) const
{
    CZovXMLNode *chosen = language != nullptr ? m_packageReader->FindNode(node, tag, u"lang", language) : nullptr;
    if (chosen == nullptr && (language == nullptr || std::u16string_view(language) != u"en"))
        chosen = m_packageReader->FindNode(node, tag, u"lang", u"en");
    return chosen != nullptr ? textChildren(chosen) : std::string();
}

void CComponent::loadComponentXmlInfo(const char16_t *language)
{
    if (!m_packageReader) {
        util::log("loadComponentXmlInfo: No XML reader");
        return;
    }
    if (m_packageReader->GetRoot() == nullptr) {
        util::log("loadComponentXmlInfo: No XML root node");
        return;
    }
    CZovXMLNode *package = m_packageReader->FindNode(nullptr, u"zov_package");
    if (package == nullptr) {
        util::log("loadComponentXmlInfo: No XML package node");
        return;
    }
    // Without an engine there is nothing to keep the package's settings in.
    if (m_Flasher == nullptr)
        return;
    if (CZovXMLNode *alternate = package->FindChild(u"alt_name"))
        m_Flasher->setAltName(GetXlateText(alternate, u"alt_name_xlate", language));
    CZovXMLNode *installation = package->FindChild(u"installation");
    CZovXMLNode *install = installation != nullptr ? installation->FindChild(u"install") : nullptr;
    CZovXMLNode *reboot = install != nullptr ? install->FindChild(u"reboot_required") : nullptr;
    if (const char16_t *value = reboot != nullptr ? reboot->GetAttribute(u"value") : nullptr)
        m_Flasher->setRebootRequired(narrowText(value) == "yes");
    CZovXMLNode *keys = package->FindChild(u"sw_keys");
    if (keys == nullptr) {
        util::log("loadComponentXmlInfo: No XML SW Keys node");
        return;
    }
    for (CZovXMLNode *group = keys->FindChild(u"sw_keys_and"); group != nullptr;
         group = group->FindNextSibling(u"sw_keys_and")) {
        CZovXMLNode *key = group->FindChild(u"sw_key");
        const char16_t *name =
            key != nullptr && key->GetKind() == CZovXMLNode::Element ? key->GetAttribute(u"name") : nullptr;
        CZovXMLNode *path = key != nullptr ? key->FindChild(u"sw_key_expectedpath") : nullptr;
        if (name != nullptr && path != nullptr)
            m_Flasher->addSoftwareKey(narrowText(name), textChildren(path));
    }
}
