// The install paths of CBaseComponent: an INF package or a plug-and-play driver, then the
// post-install command.
#include "install/CBaseComponent.h"

#include "install/CInf.h"
#include "install/CWin2000PnPDriver.h"
#include "install/MessageTable.h"
#include "install/PackageText.h"
#include "platform/shell/ShellExecute.h"

namespace {

// Carries out an installation and turns its outcome into one number for the host: 0 failed, 1
// done, 2 done with a reboot needed. Install picks a path by m_installType, which ParseInstallFile
// sets, and both paths work on m_infPath and the package's reboot flag, so these fields must be
// filled before Install runs. Messages go through report, and a post-install command that does not
// open has the last word on the result.
constexpr std::int32_t infInstall = 1;
constexpr std::int32_t driverInstall = 2;
// A shell answer above this says the command was opened.
constexpr std::uintptr_t shellFailureLimit = 32;

} // namespace

// The callback and the buffer are independent, so a caller may pass either as null; a length of 0
// or less leaves the buffer untouched.
void CBaseComponent::report(int row, InstallCallback callback, char16_t *message, std::int32_t length,
                            const char16_t *language)
{
    const auto messageRow = static_cast<install::MessageRow>(row);
    if (callback != nullptr)
        callback(install::localizedMessage(messageRow, u"en"));
    if (message != nullptr && length > 0)
        install::copyCut(message, static_cast<std::size_t>(length), install::localizedMessage(messageRow, language));
}

// The post-install command runs whatever the install's result, as packages expect of it.
int CBaseComponent::Install(std::int32_t ignored, InstallCallback callback, char16_t *message, std::int32_t length,
                            const char16_t *language)
{
    int result = 0;
    if (m_installType == infInstall)
        result = InstallInf(ignored, callback, message, length, language);
    else if (m_installType == driverInstall)
        result = InstallPnPDriver(ignored, callback, message, length, language);
    else
        report(install::UnknownInfType, callback, message, length, language);
    if (m_postInstallCommand[0] == u'\0')
        return result;
    const std::uintptr_t opened =
        shell::shellExecute(u"open", m_postInstallCommand, u"", m_postInstallFolder, shell::showHidden);
    if (opened > shellFailureLimit)
        return result;
    // A command that does not open overrides a successful install: a result of 1 or 2 becomes 0,
    // and this message replaces one that an install path wrote to the buffer.
    report(install::ShellExecuteFailed, callback, message, length, language);
    return 0;
}

int CBaseComponent::InstallInf(std::int32_t, InstallCallback, char16_t *, std::int32_t, const char16_t *)
{
    CInf inf(m_infPath.c_str());
    if (inf.IsOpen() == 0)
        return 0;
    int reboot = 0;
    const int installed =
        m_infSection.empty() ? inf.Install(&reboot) : inf.InstallSection(m_infSection.c_str(), &reboot, 0);
    if (installed == 0)
        return 0;
    // Either source is enough for 2: the package's reboot_required flag or the reboot that the INF
    // install itself asked for.
    return m_rebootRequired != 0 || reboot != 0 ? 2 : 1;
}

int CBaseComponent::InstallPnPDriver(std::int32_t, InstallCallback callback, char16_t *message, std::int32_t length,
                                     const char16_t *language)
{
    if (m_hardwareIds.empty()) {
        report(install::NoSupportedDevices, callback, message, length, language);
        return 0;
    }
    CWin2000PnPDriver driver(m_infPath.c_str(), true);
    // Only listed identifiers that are present reach the driver object. When it answers
    // NoHardwareIds, the host hears that no device was found, not that none is supported.
    for (const CStr &id : m_hardwareIds)
        if (IsHardwarePresent(id.c_str()) != 0)
            driver.AddHardwareId(id.c_str());
    switch (driver.InstallDriver()) {
    case CWin2000PnPDriver::Installed:
        return m_rebootRequired != 0 || driver.IsRebootNeeded() != 0 ? 2 : 1;
    case CWin2000PnPDriver::NoHardwareIds:
        report(install::NoDevicesFound, callback, message, length, language);
        return 0;
    case CWin2000PnPDriver::UpdateFailed:
        report(install::DeviceInstallFailed, callback, message, length, language);
        return 0;
    default:
        report(install::InstallError, callback, message, length, language);
        return 0;
    }
}
