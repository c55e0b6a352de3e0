// The prerequisite checks and the install status of CBaseComponent.
#include "install/CBaseComponent.h"

#include "foundation/WideText.h"
#include "install/CFileVersionInfo.h"
#include "install/CInf.h"
#include "install/CPlatformModelList.h"
#include "install/CRegistryKey.h"
#include "install/CServiceControl.h"
#include "install/DependencyFile.h"
#include "install/InstallStatus.h"
#include "install/MessageTable.h"
#include "install/PackageText.h"
#include "install/SystemFunctions.h"
#include "platform/kernel/SystemProfile.h"

#include <algorithm>
#include <cstring>

namespace {

// Judges whether the package can be installed on this machine and how it stands there.
// GetInstallStatus is the centre: it runs the system and disk checks first and stops at the first
// that fails, then collects hardware, installed state, removal mark, version comparison and
// dependencies and folds them into one status with an optional text. The checks read the fields
// filled from the package files, and they are virtual, so a derived component can replace one and
// the status follows.
constexpr std::size_t dependencyTextLength = 4096;
constexpr std::size_t versionLength = 255;
constexpr std::int32_t driverInstallType = 2;

struct EditionRow {
    std::uint32_t productType;
    std::uint16_t mask;
    std::uint16_t maskOnR2;
};

constexpr EditionRow editionRows[] = {
    {8, 0x0405, 0x0404},  {9, 0x0205, 0x0204},  {25, 0x0205, 0x0204},
    {12, 0x040A, 0x0408}, {13, 0x0102, 0x0108}, {14, 0x0102, 0x0108},
};
// Used for a product type without a row, among them the 0 that CheckOperatingSystem passes when it
// has no product type to go by.
constexpr EditionRow otherEdition{0, 0xFF05, 0xFF04};

// The decimal number that starts at the first digit; 0 without one.
std::int32_t servicePackNumber(const std::u16string &text)
{
    const std::size_t digit = text.find_first_of(u"0123456789");
    return digit == std::u16string::npos ? 0 : install::decimalInt32(text.c_str() + digit);
}

// An unknown architecture or a system outside the NT family gets an empty name, which matches no
// entry that names a platform.
const char16_t *platformName(const kernel::SystemProfile &profile, std::uint16_t architecture)
{
    if (!profile.ntFamily)
        return u"";
    switch (architecture) {
    case 0:
        return u"nt";
    case 6:
        return u"nt64";
    case 9:
        return u"nt_x86-64";
    default:
        return u"";
    }
}

// The package version's four parts, each cut to 16 bits, as two words.
std::pair<std::uint32_t, std::uint32_t> packageVersionWords(const std::u16string &text)
{
    std::uint32_t parts[4] = {};
    std::size_t start = 0;
    for (std::uint32_t &part : parts) {
        // After the last part, start is one past the end, where substr would throw.
        if (start > text.size())
            break;
        const std::size_t dot = std::min(text.find(u'.', start), text.size());
        part = install::decimalUInt32(text.substr(start, dot - start).c_str()) & 0xFFFF;
        start = dot + 1;
    }
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

} // namespace

std::uint16_t CBaseComponent::systemEditionMask(std::uint32_t productType)
{
    const bool r2 = kernel::systemProfile().serverR2;
    const auto row = std::find_if(std::begin(editionRows), std::end(editionRows),
                                  [&](const EditionRow &candidate) { return candidate.productType == productType; });
    const EditionRow &chosen = row != std::end(editionRows) ? *row : otherEdition;
    return r2 ? chosen.maskOnR2 : chosen.mask;
}

int CBaseComponent::GetInstallStatus(void *record, std::int32_t size, const char16_t *language)
{
    if (record == nullptr || size < static_cast<std::int32_t>(sizeof(install::InstallStatusRecord)))
        return 0;
    // The answer is built in a zeroed local record and copied out whole, so the host's record
    // stays untouched until a status is decided.
    install::InstallStatusRecord status{};
    auto answer = [&](std::int32_t value, const char16_t *text) {
        status.status = value;
        if (text != nullptr)
            install::copyCut(status.text, install::InstallStatusRecord::textLength, text);
        std::memcpy(record, &status, sizeof status);
        return 1;
    };
    if (CheckOperatingSystem() == 0)
        return answer(install::CannotInstall, install::messageText(install::OsNotSupported, language));
    if (CheckDiskSpace(nullptr) == 0)
        return answer(install::CannotInstall, install::messageText(install::NotEnoughDiskSpace, language));
    const int hardware = CheckHardware();
    const int installed = IsInstalled();
    const int marked = GetServiceState();
    const int comparison = CompareVersions();
    // Starts empty: a check that writes no text must not pass on whatever the buffer held.
    char16_t dependencyText[dependencyTextLength] = {};
    const int dependencies = CheckDependencies(dependencyText, dependencyTextLength, language);
    // Absent hardware outranks a removal mark and failed dependencies, and its two statuses carry
    // no text.
    if (hardware == 0)
        return answer(installed != 0 ? install::HardwareAbsentInstalled : install::HardwareAbsentNotInstalled, nullptr);
    const char16_t *text = dependencies == 0 && dependencyText[0] != u'\0' ? dependencyText : nullptr;
    if (dependencies != 0 && marked == 0) {
        // Indexed by CompareVersions: 0 older, 1 same, 2 newer. An installed file without a
        // readable version compares as 0 and so shows as older.
        constexpr std::int32_t byComparison[] = {install::InstalledOlder, install::InstalledSameVersion,
                                                 install::InstalledNewer};
        if (installed == 0)
            return answer(install::Installable, text);
        return answer(comparison >= 0 && comparison <= 2 ? byComparison[comparison] : install::Undetermined, text);
    }
    return answer(install::CannotInstall,
                  marked != 0 ? install::messageText(install::MarkedForRemoval, language) : text);
}

int CBaseComponent::CheckOperatingSystem()
{
    if (m_supportedSystems.empty())
        return 1;
    if (!kernel::systemModuleLoads(u"kernel32.dll"))
        return 0;
    const kernel::SystemProfile profile = kernel::systemProfile();
    const std::u16string platform = platformName(profile, processorArchitecture());
    const std::int32_t servicePack = servicePackNumber(profile.servicePack);
    const bool productInfo = kernel::systemModuleExports(u"kernel32.dll", "GetProductInfo");
    // The product type counts only from major version 6 and where GetProductInfo is exported;
    // elsewhere 0 selects the fallback row.
    const std::uint16_t mask = systemEditionMask(profile.majorVersion >= 6 && productInfo ? profile.productType : 0);
    const auto major = static_cast<std::int32_t>(profile.majorVersion);
    const auto minor = static_cast<std::int32_t>(profile.minorVersion);
    return std::any_of(m_supportedSystems.begin(), m_supportedSystems.end(),
                       [&](const install::SupportedSystem &entry) {
                           // One entry that fits in full is enough. A version field of -1 fits any
                           // system, the service pack is a minimum, and the entry's edition mask
                           // must hold every bit of the system's: for 0x0405 an entry of 0x0404
                           // fails because bit 0x0001 is missing.
                           return util::equalNoCase(entry.platform, platform) &&
                                  (entry.major == -1 || entry.major == major) &&
                                  (entry.minor == -1 || entry.minor == minor) &&
                                  (entry.minimumServicePack == -1 || entry.minimumServicePack <= servicePack) &&
                                  (entry.editionMask & mask) == mask;
                       })
               ? 1
               : 0;
}

int CBaseComponent::CheckDiskSpace(const char16_t *folder)
{
    if (m_requiredDiskSpaceKb == 0)
        return 1;
    // Free bytes become kilobytes first: with 2048 KB required, 2097151 free bytes fall just short
    // and give 0.
    return freeDiskSpace(folder) / 1024 >= m_requiredDiskSpaceKb ? 1 : 0;
}

int CBaseComponent::CheckHardware()
{
    if (m_hardwareIds.empty())
        return 1;
    return std::any_of(m_hardwareIds.begin(), m_hardwareIds.end(),
                       [&](const CStr &id) { return IsHardwarePresent(id.c_str()) != 0; })
               ? 1
               : 0;
}

// Looks for a service first and falls back to the expected file only when no service name is
// known. The name comes from the install file if given, else from the INF, and an INF that does
// not open leaves it empty. A service that is disabled or marked for deletion counts as not
// installed.
int CBaseComponent::IsInstalled()
{
    CInf inf(m_infPath.c_str());
    CStr service;
    if (inf.IsOpen() != 0) {
        char16_t name[pathLength] = {};
        service =
            !m_serviceName.empty() || inf.GetServiceName(nullptr, name, pathLength) == 0 ? m_serviceName : CStr(name);
    }
    if (service.empty())
        return fileExists(m_expectedPath.c_str());
    CServiceControl control(service.c_str());
    if (control.Exists() == 0 || control.IsDisabled() != 0 || control.IsMarkedForDeletion() != 0)
        return 0;
    // For a plug-and-play driver with a device class the service's existence is not enough, so the
    // Enum count decides; this test needs major version 5 or later.
    const bool driverOfAClass = kernel::systemProfile().majorVersion >= 5 && inf.GetClass() != nullptr &&
                                inf.GetClassGuid() != nullptr && m_installType == driverInstallType;
    return driverOfAClass ? CheckServiceEnumCount(service.c_str()) : 1;
}

int CBaseComponent::CheckServiceEnumCount(const char16_t *serviceName)
{
    if (m_hardwareIds.empty())
        return 1;
    CRegistryKey key(CStr(u"SYSTEM\\CurrentControlSet\\Services\\" + CStr(serviceName) + u"\\Enum").c_str());
    std::uint32_t count = 0;
    if (key.ReadDword(u"Count", &count) == 0)
        return 0;
    CStr first;
    if (count == 1 && key.ReadString(u"0", first) != 0 && first.find(u"LEGACY_") != std::u16string::npos)
        return 0;
    const auto present = std::count_if(m_hardwareIds.begin(), m_hardwareIds.end(),
                                       [&](const CStr &id) { return IsHardwarePresent(id.c_str()) != 0; });
    // Two listed identifiers present with a count of 1 give 0; with none present, even a count of
    // 0 passes.
    return count >= static_cast<std::uint32_t>(present) ? 1 : 0;
}

// Answers only whether the service is marked for deletion, and takes its name from the INF alone.
// An INF that does not open or names no service gives 0, which GetInstallStatus reads as not
// marked.
int CBaseComponent::GetServiceState()
{
    CInf inf(m_infPath.c_str());
    char16_t name[pathLength] = {};
    if (inf.IsOpen() == 0 || inf.GetServiceName(nullptr, name, pathLength) == 0)
        return 0;
    CServiceControl control(name);
    return control.IsMarkedForDeletion();
}

// Returns 0, 1 or 2 for an installed file older than, equal to or newer than the package; a
// missing version on either side also gives 0.
int CBaseComponent::CompareVersions()
{
    const CFileVersionInfo installed(m_expectedPath.c_str());
    char16_t version[versionLength] = {};
    if (!installed.HasVersion() || GetVersion(version, versionLength) == 0)
        return 0;
    const auto [packageMS, packageLS] = packageVersionWords(version);
    const std::uint64_t package = std::uint64_t(packageMS) << 32 | packageLS;
    const std::uint64_t file = std::uint64_t(installed.GetFileVersionMS()) << 32 | installed.GetFileVersionLS();
    return file == package ? 1 : file > package ? 2 : 0;
}

// The text buffer is left as it is: the check says met or not, never why.
int CBaseComponent::CheckDependencies(char16_t *, std::int32_t, const char16_t *)
{
    CPlatformModelList models;
    models.Query();
    int result = 1;
    // Without a dependency file there is nothing to meet and the result stays 1. A file that is
    // there must both load and match the queried models, so one that cannot be loaded gives 0.
    if (fileExists(install::dependencyFileName) != 0) {
        CZovXMLReader reader;
        result = install::LoadDependencyFile(reader) == 0 && install::MatchPlatformModel(reader, models) != 0 ? 1 : 0;
    }
    m_dependencyCheckDone = 1;
    m_dependencyResult = result;
    return result;
}
