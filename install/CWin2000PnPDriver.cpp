/*
 * Gathers the files of a driver package, copies them into a folder under the system directory and
 * has the system update matching devices from there. Hardware identifiers must be added before
 * InstallDriver, which checks that the updater is available, runs CopyDriverFiles and then updates
 * once per identifier. CopyDriverFiles completes files_ from the INF before it copies, so names
 * added earlier through AddFile travel with the rest. Two flags outlive the calls:
 * packageFileMissed_ tells a real copy failure from a form the package lacks, and rebootNeeded_
 * collects what the updates report.
 */
#include "install/CWin2000PnPDriver.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "install/FileNames.h"
#include "install/HardwareIdText.h"
#include "install/SystemFunctions.h"
#include "platform/devices/DeviceSetup.h"
#include "platform/files/EnvironmentStrings.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FileQueries.h"
#include "platform/files/WindowsPath.h"
#include "platform/inf/InfFile.h"
#include "platform/inf/InfText.h"
#include "platform/kernel/SystemProfile.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Both lengths count the terminator, which is why the cuts in addInfFiles use the length minus
// one.
constexpr std::size_t fieldLength = 4096;
constexpr std::size_t catalogLength = 260;
constexpr char16_t driverFolder[] = u"\\ZOVSYSTEM\\pnpdrvs";
constexpr char16_t updaterModule[] = u"newdev.dll";
constexpr char updateFunction[] = "UpdateDriverForPlugAndPlayDevicesW";

constexpr const char16_t *catalogKeys[] = {u"CatalogFile", u"CatalogFile.nt", u"CatalogFile.ntx86",
                                           u"CatalogFile.ntia64", u"CatalogFile.ntamd64"};

// None when the text is not well-formed: it names no file.
std::optional<std::string> utf8Text(const std::u16string &text)
{
    return util::exactU16toU8(text);
}

} // namespace

void CWin2000PnPDriver::AddHardwareId(const char16_t *id)
{
    if (id == nullptr || std::find(hardwareIds_.begin(), hardwareIds_.end(), std::u16string(id)) != hardwareIds_.end())
        return;
    hardwareIds_.emplace_back(id);
}

void CWin2000PnPDriver::AddHardwareIdText(const char16_t *text)
{
    if (text != nullptr)
        AddHardwareId(install::hardwareIdText(text).c_str());
}

void CWin2000PnPDriver::AddFile(const char16_t *name)
{
    if (name == nullptr || *name == u'\0' ||
        std::find(files_.begin(), files_.end(), std::u16string(name)) != files_.end())
        return;
    // Both forms are listed without looking at the disk, so a package holding only one of them
    // makes the other copy fail; CopyDriverFiles allows for that.
    files_.emplace_back(name);
    files_.emplace_back(inf::compressedFileName(name));
}

void CWin2000PnPDriver::addInfFiles()
{
    char16_t folder[fieldLength] = {};
    moduleDirectory(folder, fieldLength);
    const std::unique_ptr<inf::InfFile> file = inf::InfFile::open(std::u16string(folder) + u"\\" + infFileName_);
    // An INF that cannot be opened adds no names; those already in files_ stay.
    if (file == nullptr)
        return;
    for (const char16_t *key : catalogKeys)
        if (const inf::InfLine *line = file->line(u"Version", key))
            AddFile(line->field(1).substr(0, catalogLength - 1).c_str());
    std::vector<std::u16string> lists;
    for (const std::u16string &section : file->sectionNames())
        for (const inf::InfLine &line : *file->section(section)) {
            if (!util::equalNoCase(line.key, u"CopyFiles"))
                continue;
            // An entry starting with "@" names a file directly, and any other entry names a
            // section that lists files. "CopyFiles = @a.sys, Drv.Files" adds a.sys at once and
            // queues Drv.Files, provided that section exists and has lines.
            for (const std::u16string &field : line.fields) {
                const std::u16string cut = field.substr(0, fieldLength - 1);
                if (!cut.empty() && cut.front() == u'@')
                    AddFile(cut.substr(1).c_str());
                else if (const auto *listed = file->section(cut); listed != nullptr && !listed->empty())
                    lists.push_back(cut);
            }
        }
    // A list line gives the target name and then, optionally, the source name. The package holds
    // the file under its source name, so "new.sys,old.sys" adds old.sys, while "new.sys" alone
    // adds new.sys. A section queued twice does no harm, since AddFile drops repeated names.
    for (const std::u16string &list : lists)
        for (const inf::InfLine &line : *file->section(list))
            AddFile((line.field(2).empty() ? line.field(1) : line.field(2)).c_str());
}

int CWin2000PnPDriver::CopyDriverFiles(const char16_t *folder)
{
    // The INF goes along with its files because the update is later given its path in the target
    // folder.
    AddFile(infFileName_.c_str());
    addInfFiles();
    // The names come from the package and its INF: one that would leave the folder refuses the
    // whole copy before anything is written.
    if (!std::all_of(files_.begin(), files_.end(), [](const CStr &name) { return install::isOneName(name); }))
        return 0;
    const std::u16string target(folder != nullptr ? folder : u"");
    const std::optional<std::string> targetName = utf8Text(target);
    if (!targetName)
        return 0;
    files::createFolders(*targetName);
    int result = 1;
    for (const CStr &name : files_) {
        // The source is the bare name, so it resolves against the current folder.
        const std::optional<std::string> from = utf8Text(name);
        const std::optional<std::string> to = utf8Text(target + u"\\" + name);
        if (from && to && files::copyFile(*from, *to, false) == files::FileSuccess)
            continue;
        result = 0;
        // A package carries most files in one of their two forms: only a form that it holds and
        // that did not arrive leaves the driver folder without a file the driver needs.
        if (!from || !to || files::isExistingFile(*from))
            packageFileMissed_ = true;
    }
    return result;
}

int CWin2000PnPDriver::InstallDriver()
{
    if (hardwareIds_.empty())
        return NoHardwareIds;
    // Both updater checks come before the copy, so a system without the update function gets no
    // files written.
    if (!kernel::systemModuleLoads(updaterModule))
        return UpdaterMissing;
    if (!kernel::systemModuleExports(updaterModule, updateFunction))
        return UpdateFunctionMissing;
    const std::u16string folder = util::u8tou16(files::systemDirectory(), u'\uFFFD') + driverFolder;
    // A file of the package that is not in the driver folder would leave the update to an older
    // copy there, or to none.
    if (CopyDriverFiles(folder.c_str()) == 0 && packageFileMissed_)
        return UpdateFailed;
    bool updated = true;
    for (const CStr &id : hardwareIds_) {
        bool reboot = false;
        // The update call stands to the left of && so that it runs for each identifier even after
        // an earlier one failed. With updated first, one failure would skip the remaining devices.
        updated = devices::updateDriverForPlugAndPlayDevices(id, folder + u"\\" + infFileName_, force_, reboot) ==
                      devices::SetupSuccess &&
                  updated;
        // One identifier asking for a reboot is enough; later ones cannot clear the request.
        rebootNeeded_ = rebootNeeded_ || reboot;
    }
    return updated ? Installed : UpdateFailed;
}
