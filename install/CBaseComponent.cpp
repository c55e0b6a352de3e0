/*
 * Reads a package's descriptor and install file, then answers numbered property queries about the
 * package and searches the machine's devices for hardware ids. Init comes first: it parses both
 * files and, when hardware ids are listed, enumerates the devices. GetProperty then sends each id
 * to a getter; the name, description and version come from the parsed descriptor, the installed
 * version from the file at the expected path. Getters answer 1 when they filled the buffer and 0
 * when they have nothing to give or the text does not fit. The hardware queries share one list of
 * present ids, which each enumeration rebuilds.
 */
#include "install/CBaseComponent.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "install/CFileVersionInfo.h"
#include "install/CWin2000DeviceList.h"
#include "install/PackageText.h"
#include "platform/files/FileQueries.h"
#include "platform/kernel/SystemProfile.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the text and its terminator when it is shorter than the buffer.
int answerText(const char16_t *text, char16_t *buffer, std::int32_t length)
{
    // The length counts char16_t units, not bytes, and includes the terminator: "1.20" needs a
    // length of at least 5. On a refusal the buffer is left untouched, never cut short.
    if (text == nullptr || buffer == nullptr || length <= 0)
        return 0;
    const std::size_t size = std::char_traits<char16_t>::length(text);
    if (size >= static_cast<std::size_t>(length))
        return 0;
    std::copy_n(text, size + 1, buffer);
    return 1;
}

int answerNumber(std::int32_t value, void *buffer)
{
    // The buffer must have room for four bytes; memcpy asks no alignment of it.
    std::memcpy(buffer, &value, sizeof value);
    return 1;
}

bool containsLowered(const std::u16string &text, const char16_t *part)
{
    return util::findNoCase(text, part) != std::u16string::npos;
}

} // namespace

CBaseComponent::CBaseComponent() = default;

CBaseComponent::~CBaseComponent()
{
    DeleteXmlReader();
}

int CBaseComponent::Init()
{
    m_is64BitProcessor = GetProcessorArchitecture();
    int result = 1;
    m_unreadableFile.clear();
    char16_t packageFile[pathLength] = {};
    // Only a file that is found and then fails to parse makes the result 0; a package without a
    // descriptor still initialises with 1.
    if (FindPackageFile(packageFile, pathLength) == 1 && ParsePackageFile(packageFile) != 0) {
        result = 0;
        // A path with no exact UTF-8 form is recorded as "?", so the member is not left empty
        // after a failure.
        m_unreadableFile = util::exactU16toU8(packageFile).value_or("?");
    }
    const std::vector<std::string> installFiles = files::listFiles("", "install.xml");
    // Runs even when the descriptor failed. If both files fail, m_unreadableFile names this one,
    // since it is set last. Further matches in the list are ignored.
    if (!installFiles.empty() && ParseInstallFile(util::u8tou16(installFiles.front(), u'\uFFFD').c_str()) != 0) {
        result = 0;
        m_unreadableFile = installFiles.front();
    }
    if (!m_hardwareIds.empty())
        EnumerateHardwareIds(false);
    return result;
}

void CBaseComponent::DeleteXmlReader()
{
    // From here on languageElement and GetVersion find no reader and give nothing, so the texts
    // taken from the descriptor answer 0.
    m_packageReader.reset();
}

int CBaseComponent::GetProperty(std::int32_t id, void *buffer, std::int32_t size, const char16_t *language)
{
    // This check also covers the number answers, as answerNumber writes without testing the
    // pointer.
    if (buffer == nullptr)
        return 0;
    auto *text = static_cast<char16_t *>(buffer);
    switch (id) {
    case PropertyName:
        return GetName(text, size, language);
    case PropertyDescription:
        return GetDescription(text, size, language);
    case PropertyInstalledVersion:
        return GetInstalledVersion(text, size);
    case PropertyVersion:
        return GetVersion(text, size);
    case PropertyInstallStatus:
        return GetInstallStatus(buffer, size, language);
    case PropertySilentCapable:
        return answerNumber(IsSilentCapable(), buffer);
    case PropertySilentCapableToo:
        return answerNumber(IsSilentCapableToo(), buffer);
    case PropertyEight:
        return answerNumber(GetProperty8Value(), buffer);
    default:
        return 0;
    }
}

CZovXMLNode *CBaseComponent::languageElement(const char16_t *group, const char16_t *element,
                                             const char16_t *language) const
{
    // Walks from zov_package to the group and then to the element whose lang attribute matches.
    // Asking for "fr" where only "ja" and "en" exist gives the "en" element; null comes back when
    // the reader, the package, the group or the English element is absent.
    if (!m_packageReader)
        return nullptr;
    CZovXMLNode *package = m_packageReader->FindNode(nullptr, u"zov_package");
    CZovXMLNode *parent = package != nullptr ? m_packageReader->FindNode(package, group) : nullptr;
    if (parent == nullptr)
        return nullptr;
    // An unknown language (null) takes the English element at once.
    CZovXMLNode *found = language != nullptr ? m_packageReader->FindNode(parent, element, u"lang", language) : nullptr;
    return found != nullptr ? found : m_packageReader->FindNode(parent, element, u"lang", u"en");
}

int CBaseComponent::GetName(char16_t *buffer, std::int32_t length, const char16_t *language)
{
    return answerText(install::elementText(languageElement(u"name", u"name_xlate", language)), buffer, length);
}

int CBaseComponent::GetDescription(char16_t *buffer, std::int32_t length, const char16_t *language)
{
    CZovXMLNode *description = languageElement(u"description", u"description_xlate", language);
    // The text is held in a character data child, not in the element itself, so a description
    // without one answers 0.
    CZovXMLNode *cdata = description != nullptr ? description->FindChild(u"#CDATA") : nullptr;
    if (cdata == nullptr || cdata->GetKind() != CZovXMLNode::CharacterData)
        return 0;
    return answerText(cdata->GetText(), buffer, length);
}

int CBaseComponent::GetInstalledVersion(char16_t *buffer, std::int32_t length)
{
    // The version is read from the file on each call, so it follows a file that is replaced while
    // the component lives.
    if (m_expectedPath.empty())
        return 0;
    const CFileVersionInfo installed(m_expectedPath.c_str());
    const CStr text = installed.GetFileVersionText();
    // An empty version text would fit the buffer and answer 1, so it is turned into 0 here.
    return text.empty() ? 0 : answerText(text.c_str(), buffer, length);
}

int CBaseComponent::GetVersion(char16_t *buffer, std::int32_t length)
{
    if (!m_packageReader)
        return 0;
    CZovXMLNode *package = m_packageReader->FindNode(nullptr, u"zov_package");
    CZovXMLNode *version = package != nullptr ? m_packageReader->FindNode(package, u"version") : nullptr;
    const char16_t *value = version != nullptr ? version->GetAttribute(u"value") : nullptr;
    // An empty value attribute counts as no version, as in GetInstalledVersion.
    if (value == nullptr || value[0] == u'\0')
        return 0;
    return answerText(value, buffer, length);
}

int CBaseComponent::IsSilentCapable()
{
    return m_silentCapable;
}

int CBaseComponent::IsSilentCapableToo()
{
    return m_silentCapable;
}

int CBaseComponent::GetProperty8Value()
{
    return 1;
}

void CBaseComponent::SetSilentCapable(int value)
{
    m_silentCapable = value;
}

void CBaseComponent::SetRequiredDiskSpace(std::uint32_t kilobytes)
{
    m_requiredDiskSpaceKb = kilobytes;
}

void CBaseComponent::SetRebootNeeded(int value)
{
    m_rebootRequired = value;
}

void CBaseComponent::SetExpectedPath(const char16_t *path)
{
    m_expectedPath = CStr(path);
}

void CBaseComponent::SetInf(const char16_t *path, std::int32_t installType)
{
    m_infPath = CStr(path);
    m_installType = installType;
}

void CBaseComponent::AddHardwareId(const char16_t *id)
{
    m_hardwareIds.emplace_back(id);
}

void CBaseComponent::AppendItem(const install::SupportedSystem &entry)
{
    m_supportedSystems.push_back(entry);
}

const char16_t *CBaseComponent::GetInfPath()
{
    // The pointer refers to m_infPath's own text, so do not keep it across a call of SetInf.
    return m_infPath.c_str();
}

std::uint16_t CBaseComponent::processorArchitecture()
{
    // Without the native call the plain system information describes this process, which is
    // 64-bit exactly when the build is.
    const bool native = kernel::systemModuleExports(u"kernel32.dll", "GetNativeSystemInfo");
    // The conditional covers the whole "or": a 32-bit process without the export gets 0, which
    // GetProcessorArchitecture does not count as 64-bit.
    return native || sizeof(void *) == 8 ? kernel::systemProfile().nativeArchitecture : 0;
}

int CBaseComponent::GetProcessorArchitecture()
{
    // The checks come before the architecture is read: without kernel32.dll or outside the NT
    // family the answer is 0.
    if (!kernel::systemModuleLoads(u"kernel32.dll") || !kernel::systemProfile().ntFamily)
        return 0;
    const std::uint16_t architecture = processorArchitecture();
    return architecture == 6 || architecture == 9 || architecture == 10 ? 1 : 0;
}

int CBaseComponent::EnumerateHardwareIds(bool firstOnly)
{
    constexpr std::uint32_t bufferSize = 2048;
    // Starts afresh, so a repeated call does not add the same devices twice. With firstOnly the
    // list holds one id per device; otherwise it holds the ids that carry neither &REV nor &CC.
    m_presentHardwareIds.clear();
    CWin2000DeviceList list;
    list.Enumerate();
    for (std::size_t index = 0; index < list.GetCount(); ++index) {
        std::vector<std::uint8_t> buffer(bufferSize);
        // Set again for each device, because the call receives its address and may change it.
        std::uint32_t size = bufferSize;
        if (list.GetHardwareIds(index, buffer.data(), &size) != 1)
            continue;
        // The whole zero-filled buffer is passed, not just the reported size, so bytes the call
        // did not write read as zeros.
        const std::vector<std::u16string> ids = hardwareIdList(buffer.data(), buffer.size());
        for (std::size_t k = 0; k < ids.size(); ++k) {
            // The first id keeps its case and later ones are upper-cased; the queries ignore case,
            // so matching is not affected.
            const std::u16string id = k == 0 ? ids[k] : util::upperWide(ids[k]);
            // For a device with "PCI\VEN_1234&DEV_0001&REV_02" and then "PCI\VEN_1234&DEV_0001",
            // firstOnly keeps the first text and the full reading only the second.
            if (firstOnly || (id.find(u"&REV") == std::u16string::npos && id.find(u"&CC") == std::u16string::npos))
                m_presentHardwareIds.emplace_back(id);
            if (firstOnly)
                break;
        }
    }
    return 1;
}

int CBaseComponent::IsHardwarePresent(const char16_t *id)
{
    // An empty text is part of every identifier: it would make any device count as this one.
    if (id == nullptr || id[0] == u'\0')
        return 0;
    // A filled list is reused as it stands, whichever call filled it; an empty one is read again
    // on every query.
    if (m_presentHardwareIds.empty())
        EnumerateHardwareIds(false);
    return std::any_of(m_presentHardwareIds.begin(), m_presentHardwareIds.end(),
                       [&](const CStr &present) { return containsLowered(present, id); })
               ? 1
               : 0;
}

int CBaseComponent::CountPresentHardwareIds(const char16_t *id)
{
    // Enumerates with one id per device, so the result counts devices and not ids: two identical
    // cards give 2. This comes before the id check, so even a null id rebuilds the shared list.
    EnumerateHardwareIds(true);
    if (id == nullptr || id[0] == u'\0')
        return 0;
    return static_cast<int>(std::count_if(m_presentHardwareIds.begin(), m_presentHardwareIds.end(),
                                          [&](const CStr &present) { return containsLowered(present, id); }));
}
