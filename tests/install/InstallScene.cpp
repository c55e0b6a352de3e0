#include "InstallScene.h"

#include "foundation/Utf.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/devices/DevicesControl.h"
#include "platform/faults/StandInCallsControl.h"
#include "platform/files/FilesControl.h"
#include "platform/inf/InfControl.h"
#include "platform/kernel/DeviceNamesControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/registry/RegistryControl.h"
#include "platform/services/ServicesControl.h"
#include "platform/wmi/WmiControl.h"

#include <filesystem>
#include <fstream>

namespace installtest {

InstallScene::InstallScene() : folder_(testsupport::ScratchFolder::Current::Enter)
{
    kernel::control::resetSystem();
    registry::control::forgetVolatileKeys();
    registry::control::forgetProtections();
    services::control::reset();
    devices::control::resetEnumerations();
    resetStandIns();
}

// The body runs before drives_ and then folder_ are destroyed, so the resets happen while both
// still exist.
InstallScene::~InstallScene()
{
    kernel::control::resetSystem();
    registry::control::forgetVolatileKeys();
    registry::control::forgetProtections();
    services::control::reset();
    resetStandIns();
}

void InstallScene::resetStandIns()
{
    devices::control::resetDeviceSetup();
    faults::control::onStandInCall({});
    files::control::clearInUse();
    inf::control::clearAcceptedParts();
    kernel::control::resetDevices();
    wmi::control::reset();
}

std::string InstallScene::writeOnDriveC(const std::string &relative, const std::string &content) const
{
    const std::filesystem::path file = onDriveC(relative);
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the content is flushed before the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

std::string InstallScene::onDriveC(const std::string &relative) const
{
    return (std::filesystem::path(drives_.path()) / "C" / relative).string();
}

std::string package(const std::string &inside)
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<zov_package>\n" + inside + "\n</zov_package>\n";
}

std::u16string wide(const std::string &utf8)
{
    // Malformed UTF-8 becomes U+FFFD here, while narrow puts a question mark for what it cannot
    // convert.
    return util::u8tou16(utf8, u'\uFFFD');
}

std::string narrow(const std::u16string &text)
{
    return util::u16tou8(text, '?');
}

} // namespace installtest
