/*
 * Carries out what an INF describes: copying, deleting and renaming files, writing registry
 * entries, and setting up services, a legacy device and Start menu shortcuts. The constructor
 * opens the INF and collects the sections that hold work; Install() walks them all,
 * InstallSection() handles one by name. File lists find their folder through the cached
 * DestinationDirs lines, and a section's names are checked before its files are touched. Work on a
 * file in use is put off to the next restart and noted in rebootNeeded_. Results are 1 or 0,
 * joined with &=, so later steps still run after a failed one.
 */
#include "install/CInf.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "install/CRegistryKey.h"
#include "install/CServiceControl.h"
#include "install/FileNames.h"
#include "install/PackageText.h"
#include "platform/files/FileOperations.h"
#include "platform/files/WindowsPath.h"
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/inf/InfInstall.h"
#include "platform/inf/InfText.h"
#include "platform/kernel/SystemProfile.h"
#include "platform/shell/ShellLink.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

constexpr std::size_t versionTextLength = 4096;
constexpr std::size_t sectionNamesLength = 16384;
// The parts of a section that the registry install carries out: log configuration, INI files,
// registry, INI to registry and profile items.
constexpr std::uint32_t registryParts = 0x10F;

// A name from the INF or the caller that is not well-formed UTF-16 names no file: the operation that
// meets it fails, rather than the conversion ending the process or writing to a look-alike name.
std::optional<std::string> utf8(const std::u16string &text)
{
    return util::exactU16toU8(text);
}

// Adds a backslash where neither side brings one: "C:\drv" and "x.sys" give "C:\drv\x.sys". An
// empty name leaves the folder with a trailing backslash, and an empty folder leaves the name
// alone.
CStr joinPath(const std::u16string &folder, const std::u16string &name)
{
    if (folder.empty() || folder.back() == u'\\' || (!name.empty() && name.front() == u'\\'))
        return CStr(folder + name);
    return CStr(folder + u"\\" + name);
}

// Errors that can mean the file is held at the moment. The work is then scheduled for the restart
// instead of failing.
bool isDeferrable(std::uint32_t error)
{
    return error == files::FileAccessDenied || error == files::SharingViolation || error == files::LockViolation;
}

// A temporary copy that is not wanted: deleted, or at the next restart where something holds it.
void discardTemporary(const std::string &path)
{
    if (isDeferrable(files::deleteFile(path)))
        files::moveFileAtRestart(path, "", false);
}

bool folderExists(const std::u16string &path)
{
    // The overload taking an error code does not throw; a folder that cannot be queried counts as
    // absent.
    std::error_code error;
    const std::optional<std::string> name = utf8(path);
    return name && std::filesystem::is_directory(files::nativePath(*name), error);
}

// One folder number that a DestinationDirs line may start with. The variable is expanded at lookup
// and the rest appended, so 12 becomes the expansion of %SystemRoot% followed by
// "\system32\drivers".
struct StandardDir {
    std::uint32_t id;
    const char16_t *variable;
    const char16_t *below;
};

constexpr StandardDir standardDirs[] = {
    {10, u"%SystemRoot%", u""},
    {11, u"%SystemRoot%", u"\\system32"},
    {12, u"%SystemRoot%", u"\\system32\\drivers"},
    {17, u"%SystemRoot%", u"\\inf"},
    {18, u"%SystemRoot%", u"\\help"},
    {20, u"%SystemRoot%", u"\\fonts"},
    {24, u"%SystemDrive%", u""},
    {50, u"%SystemRoot%", u"\\system"},
    {16406, u"%ALLUSERSPROFILE%", u""},
    {16407, u"%ALLUSERSPROFILE%", u"\\Start Menu\\Programs"},
    {16408, u"%ALLUSERSPROFILE%", u"\\Start Menu\\Programs\\Startup"},
    {16409, u"%ALLUSERSPROFILE%", u"\\Desktop"},
    {16415, u"%ALLUSERSPROFILE%", u"\\Favorites"},
    {16419, u"%ALLUSERSPROFILE%", u"\\Application Data"},
    {16422, u"%ProgramFiles%", u""},
    {16427, u"%ProgramFiles%", u"\\Common"},
};
constexpr std::uint32_t commonProgramsId = 16407;

// Empty text is refused as well, as is a sign or a hexadecimal prefix.
bool isDigits(const std::u16string &text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}

const registry::Handle localMachine{registry::Root::LocalMachine, u"", registry::AllAccess};

} // namespace

// ReadVersion()'s result is dropped: an INF without a class still has its sections collected. When
// no INF could be opened, inf_ stays unset and the methods that depend on it test for that first.
CInf::CInf(const char16_t *path) : fullPath_(CStr(path).substr(0, pathLength - 1))
{
    const std::size_t slash = fullPath_.rfind(u'\\');
    // Keeps the trailing backslash: "C:\drv\x.inf" gives "C:\drv\". CopyFileList() takes its
    // source files from here; a bare file name leaves it empty.
    folder_ = slash == std::u16string::npos ? CStr() : CStr(fullPath_.substr(0, slash + 1));
    if (!fullPath_.empty())
        inf_ = inf::InfFile::open(fullPath_);
    ReadVersion();
}

int CInf::ReadVersion()
{
    if (!inf_)
        return 0;
    auto read = [&](const char16_t *key, CStr &text) {
        const inf::InfLine *line = inf_->line(u"Version", key);
        if (line == nullptr)
            return false;
        text = CStr(line->field(1).substr(0, versionTextLength - 1));
        return true;
    };
    // The first missing key ends the reading, so without Class the ClassGUID stays empty too, and
    // installLegacyDeviceIfMissing() then skips the device. The sections below are collected
    // either way.
    const bool read3 = read(u"Signature", signature_) && read(u"Class", class_) && read(u"ClassGUID", classGuid_);
    CollectCopySections();
    CollectServiceSections();
    CollectSoftwareSections();
    return read3 ? 1 : 0;
}

// Picks the sections that hold the key or, for a null key, those with ".SoftwareSettings"
// somewhere in their name. Needs an open INF, which ReadVersion() checks before collecting.
std::vector<std::u16string> CInf::sectionsWith(const char16_t *key) const
{
    std::vector<std::u16string> names;
    std::size_t used = 0;
    for (const std::u16string &name : inf_->sectionNames()) {
        // Each name costs its length plus one. Names of 15 characters cost 16, so 1024 of them
        // fill the 16384 exactly; the name that goes over and those after it are not looked at.
        used += name.size() + 1;
        if (used > sectionNamesLength)
            break;
        if (key == nullptr ? util::findNoCase(name, u".SoftwareSettings") != std::u16string::npos
                           : inf_->line(name, key) != nullptr)
            names.push_back(name);
    }
    return names;
}

void CInf::CollectCopySections()
{
    copySections_ = sectionsWith(u"CopyFiles");
}

void CInf::CollectServiceSections()
{
    serviceSections_ = sectionsWith(u"AddService");
}

void CInf::CollectSoftwareSections()
{
    softwareSections_ = sectionsWith(nullptr);
}

// Null stands for a missing or empty text. The pointer refers to this object's own string, so it
// must not outlive the object.
const char16_t *CInf::GetSignature() const
{
    return signature_.empty() ? nullptr : signature_.c_str();
}

const char16_t *CInf::GetClass() const
{
    return class_.empty() ? nullptr : class_.c_str();
}

const char16_t *CInf::GetClassGuid() const
{
    return classGuid_.empty() ? nullptr : classGuid_.c_str();
}

// A null section means the first one collected with an AddService line. That line's first field is
// the service's name; an empty result means there is none.
CStr CInf::serviceName(const char16_t *section) const
{
    if (!inf_ || (section == nullptr && serviceSections_.empty()))
        return CStr();
    const inf::InfLine *line = inf_->line(section != nullptr ? section : serviceSections_.front(), u"AddService");
    return line != nullptr ? CStr(line->field(1)) : CStr();
}

int CInf::GetServiceName(const char16_t *section, char16_t *buffer, std::size_t size) const
{
    const CStr name = serviceName(section);
    // On this way out the buffer is left untouched, without even a terminator.
    if (buffer == nullptr || size == 0 || name.empty())
        return 0;
    install::copyCut(buffer, size, name);
    return 1;
}

int CInf::GetServiceStartType(const char16_t *section, std::uint32_t *value) const
{
    if (!inf_ || value == nullptr || (section == nullptr && serviceSections_.empty()))
        return 0;
    const inf::InfLine *service = inf_->line(section != nullptr ? section : serviceSections_.front(), u"AddService");
    // The third field of AddService names the section that describes the service. With "AddService
    // = drv, 2, drv_Inst" the StartType line is looked up in [drv_Inst]. A missing line or an
    // unreadable number returns 0 and leaves *value alone.
    const inf::InfLine *start = service != nullptr ? inf_->line(service->field(3), u"StartType") : nullptr;
    const std::optional<std::uint32_t> number = start != nullptr ? inf::infNumber(start->field(1)) : std::nullopt;
    if (!number)
        return 0;
    *value = *number;
    return 1;
}

// Returns 1 when there is nothing to do: the INF names no service or no class, or the device's key
// exists already. Installing again therefore does not add a second device.
int CInf::installLegacyDeviceIfMissing(int *reboot)
{
    const CStr name = serviceName(nullptr);
    if (name.empty() || class_.empty() || classGuid_.empty())
        return 1;
    CServiceControl service(name.c_str());
    if (service.LegacyDeviceKeyExists() != 0)
        return 1;
    return InstallLegacyDevice(reboot);
}

// Runs the copy sections first, then the legacy device, services, software settings and shortcuts.
// Nothing is rolled back, so 0 can mean that part of the work was done.
int CInf::Install(int *reboot)
{
    if (reboot != nullptr)
        *reboot = 0;
    if (!inf_)
        return 0;
    int result = 1;
    for (const std::u16string &section : copySections_)
        result &= InstallSectionToRegistry(section.c_str(), &localMachine);
    result &= installLegacyDeviceIfMissing(reboot);
    for (const std::u16string &section : serviceSections_)
        result &= InstallServices(section.c_str());
    for (const std::u16string &section : softwareSections_)
        result &= InstallSoftwareSettings(section.c_str());
    result &= CreateStartMenuItems();
    // The device step may have set *reboot already. Deferred file work adds its request here, and
    // just when the whole install succeeded.
    if (result != 0 && rebootNeeded_ && reboot != nullptr)
        *reboot = 1;
    return result;
}

int CInf::InstallSection(const char16_t *section, int *reboot, int)
{
    if (reboot != nullptr)
        *reboot = 0;
    if (!inf_ || section == nullptr)
        return 0;
    int result = InstallSectionToRegistry(section, &localMachine);
    result &= installLegacyDeviceIfMissing(reboot);
    const std::u16string services = std::u16string(section) + u".Services";
    // Searches all section names instead of serviceSections_, because a section with nothing but a
    // DelService line is not collected there. The first match is installed and ends the search.
    for (const std::u16string &name : inf_->sectionNames()) {
        if (!util::equalNoCase(name, services) ||
            (inf_->line(name, u"AddService") == nullptr && inf_->line(name, u"DelService") == nullptr))
            continue;
        result &= InstallServices(name.c_str());
        break;
    }
    const std::u16string software = std::u16string(section) + u".SoftwareSettings";
    // An INF without software settings for this section is not a failure; calling the installer
    // regardless could make it one.
    if (std::any_of(softwareSections_.begin(), softwareSections_.end(), [&](const std::u16string &name) {
            return util::findNoCase(name, software) != std::u16string::npos;
        }))
        result &= InstallSoftwareSettings(software.c_str());
    result &= CreateStartMenuItems();
    if (result != 0 && rebootNeeded_ && reboot != nullptr)
        *reboot = 1;
    return result;
}

int CInf::InstallSectionToRegistry(const char16_t *section, const registry::Handle *root)
{
    if (!inf_ || section == nullptr || root == nullptr)
        return 0;
    // All three kinds are checked before the first copy, so a refused name changes no file.
    const bool stay = listsStayInFolders(section, u"CopyFiles") && listsStayInFolders(section, u"DelFiles") &&
                      listsStayInFolders(section, u"RenFiles");
    // The && ends the file work at the first kind that fails: nothing is deleted after a failed
    // copy, nothing renamed after a failed delete. The registry part below runs regardless, and
    // the result needs both.
    const int files = stay && CopyFilesOfSection(section) != 0 && DeleteFilesOfSection(section) != 0 &&
                      RenameFilesOfSection(section) != 0;
    const bool installed = inf::installSection(*inf_, section, registryParts, *root) == 0;
    return files != 0 && installed ? 1 : 0;
}

int CInf::InstallServices(const char16_t *section)
{
    if (!inf_ || section == nullptr)
        return 0;
    const std::uint32_t result = inf::installServices(*inf_, section);
    // A service that is there already counts as installed, so a repeated install succeeds.
    return result == services::Success || result == services::ServiceExists || result == services::DuplicateServiceName
               ? 1
               : 0;
}

// Writes the section's registry entries below the Device0 key of the first collected service,
// whichever section is passed. Without a service there is no such key, and the result is 0.
int CInf::InstallSoftwareSettings(const char16_t *section)
{
    if (!inf_ || section == nullptr)
        return 0;
    const CStr name = serviceName(nullptr);
    if (name.empty())
        return 0;
    CRegistryKey key(CStr(u"System\\CurrentControlSet\\Services\\" + name + u"\\Device0").c_str());
    if (key.Create() == 0)
        return 0;
    const bool installed = inf::installSection(*inf_, section, inf::partRegistry, *key.GetKeyHandle()) == 0;
    key.Close();
    return installed ? 1 : 0;
}

// Upper-cases the service name for the device name: "zovdrv" becomes "LEGACY_ZOVDRV". *reboot is
// set here but not cleared, so the caller has to start it at 0.
int CInf::InstallLegacyDevice(int *reboot)
{
    const CStr name(util::upperWide(serviceName(nullptr)));
    if (name.empty())
        return 0;
    devices::DeviceRecord record;
    if (CreateLegacyDevice(record, CStr(u"LEGACY_" + name).c_str()) == 0)
        return 0;
    bool restart = false;
    if (devices::installDevice(record, restart) != devices::SetupSuccess) {
        // A registered device without its driver would be taken for installed by the next install.
        devices::removeDevice(record.instance);
        return 0;
    }
    if (reboot != nullptr && restart)
        *reboot = 1;
    return 1;
}

// Creates and registers a root device of the INF's class, then selects a driver for it from this
// INF. The record is filled along the way and is ready for installDevice() when the result is 1.
int CInf::CreateLegacyDevice(devices::DeviceRecord &record, const char16_t *deviceName)
{
    if (deviceName == nullptr)
        return 0;
    const std::vector<std::u16string> guids = devices::classGuidsFromName(class_, 1);
    if (guids.empty() || devices::createRootDevice(guids.front(), deviceName, record) != devices::SetupSuccess ||
        devices::registerDevice(record) != devices::SetupSuccess)
        return 0;
    // Has to be set before the driver list is built from the record.
    record.driverPath = fullPath_;
    std::uint32_t selected = devices::buildClassDriverList(record);
    // Steps through the list until a call does not succeed. With two drivers, indexes 0 and 1
    // succeed and index 2 gives NoMoreItems, the one ending taken as success. If building the list
    // failed, the loop does not start and that error decides.
    for (std::size_t index = 0; selected == devices::SetupSuccess; ++index)
        selected = devices::selectDriver(record, index);
    if (selected == devices::NoMoreItems)
        return 1;
    // The device registered above goes again, so that the next install makes it whole.
    devices::removeDevice(record.instance);
    return 0;
}

// Runs one list method over the lists that the section names under the key. It checks the lists
// itself, so a refused name also stops a direct call to one of the three methods below. A failed
// list does not keep the next from running. An INF without usable DestinationDirs lines gives 0
// even when the section names no list.
int CInf::listsOfSection(const char16_t *section, const char16_t *key, int (CInf::*list)(const char16_t *))
{
    if (!inf_ || section == nullptr || ReadDestinationDirs() == 0 || !listsStayInFolders(section, key))
        return 0;
    int result = 1;
    for (const std::u16string &name : listsOf(section, key))
        result &= (this->*list)(name.c_str());
    return result;
}

// Gathers names over repeated keys in file order: "CopyFiles = A, B" followed by "CopyFiles = C"
// gives A, B, C. An unknown section gives no names, which the callers take as nothing to do.
std::vector<std::u16string> CInf::listsOf(const char16_t *section, const char16_t *key) const
{
    std::vector<std::u16string> names;
    const std::vector<inf::InfLine> *lines = inf_->section(section);
    for (std::size_t i = 0; lines != nullptr && i < lines->size(); ++i)
        if (util::equalNoCase((*lines)[i].key, key))
            names.insert(names.end(), (*lines)[i].fields.begin(), (*lines)[i].fields.end());
    return names;
}

bool CInf::listsStayInFolders(const char16_t *section, const char16_t *key)
{
    const std::vector<std::u16string> lists = listsOf(section, key);
    return std::all_of(lists.begin(), lists.end(),
                       [&](const std::u16string &list) { return listStaysInFolder(list.c_str()); });
}

// A list without lines or without a destination writes nothing; one whose destination line was
// refused, or with a name that is not one name in that folder, is refused whole.
bool CInf::listStaysInFolder(const char16_t *list)
{
    const std::vector<inf::InfLine> *lines = inf_->section(list);
    const std::pair<CStr, CStr> *destination = destinationPair(list);
    if (lines == nullptr || destination == nullptr)
        return true;
    if (destination->second.empty())
        return false;
    return std::all_of(lines->begin(), lines->end(), [](const inf::InfLine &line) {
        return install::isOneName(line.field(1)) && (line.field(2).empty() || install::isOneName(line.field(2)));
    });
}

int CInf::CopyFilesOfSection(const char16_t *section)
{
    return listsOfSection(section, u"CopyFiles", &CInf::CopyFileList);
}

int CInf::DeleteFilesOfSection(const char16_t *section)
{
    return listsOfSection(section, u"DelFiles", &CInf::DeleteFileList);
}

int CInf::RenameFilesOfSection(const char16_t *section)
{
    return listsOfSection(section, u"RenFiles", &CInf::RenameFileList);
}

// Puts a move off to the restart; an empty target means that the source is deleted then.
bool CInf::scheduleAtRestart(const CStr &source, const CStr &target, bool replace)
{
    const std::optional<std::string> from = utf8(source);
    const std::optional<std::string> to = utf8(target);
    if (!from || !to)
        return false;
    // A second install before the restart finds its deferrals there already and adds none.
    const auto pending = files::pendingFileOperations();
    const bool scheduled = std::find(pending.begin(), pending.end(), files::pendingEntry(*from, *to, replace)) !=
                           pending.end();
    if (!scheduled && files::moveFileAtRestart(*from, *to, replace) != 0)
        return false;
    // Set for an entry that was pending already too: the file still waits for the restart.
    rebootNeeded_ = true;
    return true;
}

// The common start of the three list methods. Null means no open INF, no such section, a refused
// list or no destination, and the callers fail on it. listStaysInFolder() lets a list without a
// destination pass; here it ends as a failure. The lines belong to inf_.
const std::vector<inf::InfLine> *CInf::fileList(const char16_t *section, CStr &destination)
{
    const std::vector<inf::InfLine> *lines = inf_ && section != nullptr ? inf_->section(section) : nullptr;
    if (lines == nullptr || !listStaysInFolder(section))
        return nullptr;
    return GetDestinationDir(section, destination) != 0 ? lines : nullptr;
}

// Field 1 is the name at the destination, field 2 the name beside the INF when it differs, field 4
// the flags. The first line that fails ends the list, and files copied before it stay.
int CInf::CopyFileList(const char16_t *section)
{
    CStr destination;
    const std::vector<inf::InfLine> *lines = fileList(section, destination);
    if (lines == nullptr)
        return 0;
    for (const inf::InfLine &line : *lines) {
        const std::u16string sourceName = line.field(2).empty() ? line.field(1) : line.field(2);
        const CStr target = joinPath(destination, line.field(1));
        const CStr source = joinPath(folder_, sourceName);
        const std::uint32_t flags = inf::infNumber(line.field(4)).value_or(0);
        // With these flags a file already at the target is kept, and FileExists counts as done.
        // Absent or unreadable flags count as 0, which overwrites.
        const bool keepExisting = flags == 16 || flags == 65536;
        const std::optional<std::string> from = utf8(source);
        const std::optional<std::string> to = utf8(target);
        if (!from || !to || CreateFolderOfFile(target.c_str()) == 0)
            return 0;
        const std::uint32_t copied = files::copyFile(*from, *to, keepExisting);
        if (copied == files::FileSuccess || (copied == files::FileExists && keepExisting))
            continue;
        // A target in use cannot be replaced now. The new file is copied to a temporary name
        // beside its source, and the restart moves that copy over the target. Other errors fail at
        // once.
        if (!isDeferrable(copied) && copied != files::UserMappedFile)
            return 0;
        CStr temporary;
        if (CopyToTempName(source.c_str(), temporary) == 0)
            return 0;
        if (!scheduleAtRestart(temporary, target, true)) {
            // Nothing would move the copy into place: it would stay beside its source for good.
            discardTemporary(*utf8(temporary));
            return 0;
        }
    }
    return 1;
}

int CInf::DeleteFileList(const char16_t *section)
{
    CStr destination;
    const std::vector<inf::InfLine> *lines = fileList(section, destination);
    if (lines == nullptr)
        return 0;
    for (const inf::InfLine &line : *lines) {
        const CStr target = joinPath(destination, line.field(1));
        const std::uint32_t flags = inf::infNumber(line.field(4)).value_or(0);
        const std::optional<std::string> name = utf8(target);
        if (!name)
            return 0;
        // These flags leave the deletion to the restart without trying it now.
        if (flags == 1 || flags == 65536) {
            if (!scheduleAtRestart(target, CStr(), false))
                return 0;
            continue;
        }
        const std::uint32_t deleted = files::deleteFile(*name);
        // A file that is not there counts as deleted, so the list can run again after an earlier
        // install.
        if (deleted == files::FileSuccess || deleted == files::FileNotFound || deleted == files::PathNotFound)
            continue;
        if (!isDeferrable(deleted) || !scheduleAtRestart(target, CStr(), false))
            return 0;
    }
    return 1;
}

// The new name comes first on a line: "new.sys, old.sys" renames old.sys to new.sys, both in the
// destination folder. Other field counts are refused, and a file in use is renamed at the restart.
int CInf::RenameFileList(const char16_t *section)
{
    CStr destination;
    const std::vector<inf::InfLine> *lines = fileList(section, destination);
    if (lines == nullptr)
        return 0;
    for (const inf::InfLine &line : *lines) {
        if (line.fieldCount() != 2)
            return 0;
        const CStr newName = joinPath(destination, line.field(1));
        const CStr oldName = joinPath(destination, line.field(2));
        const std::optional<std::string> from = utf8(oldName);
        const std::optional<std::string> to = utf8(newName);
        if (!from || !to)
            return 0;
        const std::uint32_t renamed = files::moveFile(*from, *to);
        if (renamed == files::FileSuccess)
            continue;
        if (!isDeferrable(renamed) || !scheduleAtRestart(oldName, newName, true))
            return 0;
    }
    return 1;
}

int CInf::ReadDestinationDirs()
{
    if (!destinationDirs_.empty())
        return 1;
    const std::vector<inf::InfLine> *lines = inf_ ? inf_->section(u"DestinationDirs") : nullptr;
    // A refused destination is kept with an empty folder. If it were dropped, its list would fall
    // through to DefaultDestDir instead of being refused.
    for (std::size_t i = 0; lines != nullptr && i < lines->size(); ++i)
        if ((*lines)[i].fieldCount() > 0)
            destinationDirs_.emplace_back(CStr((*lines)[i].key), destinationOf((*lines)[i]));
    return destinationDirs_.empty() ? 0 : 1;
}

// Only a folder the system names may take the INF's files, and the INF may only add folders below
// it: a text first field, or ".." or a drive in the folders below, would send them anywhere. A
// later field is a folder's name even when it is made of digits, as on the system.
CStr CInf::destinationOf(const inf::InfLine &line) const
{
    CStr folder;
    // A number that cannot be read becomes 0, which the table does not hold, so it is refused like
    // an unknown one.
    if (!isDigits(line.field(1)) || GetStandardDir(inf::infNumber(line.field(1)).value_or(0), folder) == 0)
        return CStr();
    // Fields count from 1 and the first is the folder number, so the names below it start at 2.
    // "11, sub" gives the system32 folder followed by "\sub".
    for (std::size_t field = 2; field <= line.fieldCount(); ++field) {
        if (line.field(field).empty())
            continue;
        if (!install::isFolderBelow(line.field(field)))
            return CStr();
        folder = joinPath(folder, line.field(field));
    }
    return folder;
}

const std::pair<CStr, CStr> *CInf::destinationPair(const char16_t *section)
{
    ReadDestinationDirs();
    // A single line serves whichever list asks, whatever its key says. With more lines, the list's
    // own name is tried before DefaultDestDir.
    if (destinationDirs_.size() == 1)
        return &destinationDirs_.front();
    const std::u16string name = section != nullptr ? section : u"";
    for (const char16_t *key : {name.c_str(), u"DefaultDestDir"})
        for (const auto &pair : destinationDirs_)
            if (pair.first == key)
                return &pair;
    return nullptr;
}

// Returns 0 for a missing destination and for a refused one alike, with the folder emptied in both
// cases.
int CInf::GetDestinationDir(const char16_t *section, CStr &folder)
{
    const std::pair<CStr, CStr> *pair = destinationPair(section);
    folder = pair != nullptr ? pair->second : CStr();
    return folder.empty() ? 0 : 1;
}

int CInf::GetStandardDir(std::uint32_t id, CStr &folder) const
{
    // An unknown number leaves the folder empty rather than holding the caller's earlier text.
    folder.clear();
    for (const StandardDir &dir : standardDirs)
        if (dir.id == id) {
            folder = CStr(install::expandedText(dir.variable) + dir.below);
            return 1;
        }
    return 0;
}

int CInf::CreateFolderOfFile(const char16_t *fullPath)
{
    const CStr path(fullPath);
    const std::size_t slash = path.rfind(u'\\');
    // A bare file name has no folder to make, which counts as success.
    return slash == std::u16string::npos ? 1 : CreateFolder(path.substr(0, slash + 1).c_str());
}

// Tries the folder itself first, then makes its missing parents by recursion. For "C:\a\b" with
// "C:\a" missing, the inner call makes "C:\a" and the last line then makes "C:\a\b". Each call
// works on a shorter path, so the recursion ends.
int CInf::CreateFolder(const char16_t *path)
{
    CStr folder(path);
    const std::optional<std::string> name = utf8(folder);
    if (!name)
        return 0;
    if (folderExists(folder) || files::createFolder(*name))
        return 1;
    while (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    const std::size_t slash = folder.rfind(u'\\');
    // Nothing is left above a name such as "C:". The recursion stops with 1, and the outer call's
    // own second attempt decides the result.
    if (slash == std::u16string::npos)
        return 1;
    const CStr parent(folder.substr(0, slash));
    // The parent is there, so the first attempt failed for another reason and making parents would
    // not help.
    if (folderExists(parent))
        return 0;
    if (CreateFolder(parent.c_str()) == 0)
        return 0;
    // What is left of well-formed text after its last backslashes is well-formed too.
    return folderExists(folder) || files::createFolder(*utf8(folder)) ? 1 : 0;
}

// Copies the file to a unique name in its own folder. "C:\drv\a.b.sys" is split into "C:\drv",
// "a.b" and ".sys", so the copy keeps the extension. The name is set only when the copy succeeded.
int CInf::CopyToTempName(const char16_t *fullPath, CStr &name)
{
    const CStr path(fullPath);
    const std::size_t slash = path.rfind(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? u"" : path.substr(0, slash);
    const std::u16string file = slash == std::u16string::npos ? std::u16string(path) : path.substr(slash + 1);
    const std::size_t dot = file.rfind(u'.');
    const std::u16string stem = dot == std::u16string::npos ? file : file.substr(0, dot);
    const std::u16string extension = dot == std::u16string::npos ? u"" : file.substr(dot);
    const std::optional<std::string> source = utf8(path);
    if (!source)
        return 0;
    // The parts of well-formed text cut at a backslash or a dot are well-formed too.
    const std::string temporary = files::uniqueFileName(*utf8(folder), *utf8(stem), *utf8(extension));
    if (temporary.empty())
        return 0;
    // The name was made as an empty file: a copy that fails would leave it, one more each retry.
    if (files::copyFile(*source, temporary, false) != files::FileSuccess) {
        discardTemporary(temporary);
        return 0;
    }
    name = CStr(util::u8tou16(temporary, u'\uFFFD'));
    return 1;
}

// Makes shortcuts on systems of major version 4; elsewhere, or without items, there is nothing to
// do and the result is 1. The items are read from the first copy section, also when
// InstallSection() was asked for another one.
int CInf::CreateStartMenuItems()
{
    if (!inf_ || kernel::systemProfile().majorVersion != 4 || copySections_.empty())
        return 1;
    const inf::InfLine *items = inf_->line(copySections_.front(), u"ZovStartMenuItems");
    if (items == nullptr)
        return 1;
    // Reads one value from a shortcut's section, empty where the key is missing. Path and working
    // folder are expanded; name, group and arguments are taken as written.
    auto text = [&](const std::u16string &shortcut, const char16_t *key, bool expand) {
        const inf::InfLine *line = inf_->line(shortcut, key);
        const std::u16string value = line != nullptr ? line->field(1) : std::u16string();
        return expand ? install::expandedText(value) : value;
    };
    // Every shortcut's group and name stay below the programs folder, or none is made.
    const bool stay = std::all_of(items->fields.begin(), items->fields.end(), [&](const std::u16string &shortcut) {
        const std::u16string group = text(shortcut, u"Group", false);
        return install::isOneName(text(shortcut, u"Name", false) + u".lnk") &&
               (group.empty() || install::isFolderBelow(group));
    });
    if (!stay)
        return 0;
    CStr programs;
    // The result needs no check, because this number is in the table.
    GetStandardDir(commonProgramsId, programs);
    int result = 1;
    for (const std::u16string &shortcut : items->fields) {
        const std::u16string name = text(shortcut, u"Name", false);
        const shell::ShellLink link{name, text(shortcut, u"Path", true), text(shortcut, u"Args", false),
                                    text(shortcut, u"WorkingDir", true)};
        // Without a group this is the programs folder with a trailing backslash, and the second
        // joinPath() adds no other.
        const CStr group = joinPath(programs, text(shortcut, u"Group", false));
        // A shortcut that fails makes the result 0, but the remaining ones are still tried.
        if (CreateFolder(group.c_str()) == 0 || !shell::saveShellLink(joinPath(group, name + u".lnk"), link))
            result = 0;
    }
    return result;
}
