// The package descriptor and install-file readers of CBaseComponent.
#include "install/CBaseComponent.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "install/EditionMask.h"
#include "install/HardwareIdText.h"
#include "install/PackageText.h"
#include "install/SystemFunctions.h"
#include "platform/files/FileQueries.h"
#include "platform/kernel/SystemProfile.h"

#include <optional>

#include <sys/stat.h>

namespace {

using install::elementText;

// Turns the package's two XML files into the fields that the checks and install paths work from.
// FindPackageFile picks the descriptor, ParsePackageFile loads it into m_packageReader and hands
// its root to three readers for software keys, install flags and prerequisites, and
// ParseInstallFile takes the INF entry and post-install command from the other file. Missing
// elements are no error: lookups pass null along and the field keeps the value it had. The limit
// below is pathLength less its terminating null.
constexpr std::size_t longestPath = 259;

bool isYes(const char16_t *value)
{
    return value != nullptr && util::equalNoCase(value, u"yes");
}

// A null parent gives null, so nested calls walk down a path of elements without a check at each
// level.
CZovXMLNode *child(CZovXMLNode *parent, const char16_t *name)
{
    return parent != nullptr ? parent->FindChild(name) : nullptr;
}

// The node and its later siblings of exactly that name.
template <typename Visit>
void forEachNamed(CZovXMLNode *first, const char16_t *name, Visit visit)
{
    for (CZovXMLNode *node = first; node != nullptr; node = node->GetNextSibling())
        if (std::u16string_view(node->GetName()) == name)
            visit(node);
}

// The element names of the install file's INF entry on a system of this major version.
const char16_t *infElementName(std::uint32_t majorVersion)
{
    // A null answer sends ParseInstallFile straight to the general inf_file element, as on major
    // version 6.
    switch (majorVersion) {
    case 4:
        return u"inf_file_nt4";
    case 5:
        return u"inf_file_nt5";
    default:
        return nullptr;
    }
}

// The text of the pci device's data children named name (any case); empty without one.
std::u16string deviceData(CZovXMLNode *device, const char16_t *name)
{
    // The search covers all data children, and the first with the wanted name decides even when it
    // has no text; idData below looks only at the first data child.
    for (CZovXMLNode *data = device->GetFirstChild(); data != nullptr; data = data->GetNextSibling()) {
        const char16_t *dataName = data->GetAttribute(u"name");
        if (std::u16string_view(data->GetName()) == u"supported_device_data" && dataName != nullptr &&
            util::equalNoCase(dataName, name))
            return elementText(data) != nullptr ? elementText(data) : u"";
    }
    return {};
}

// The text of the device's first data child when that child is named "id" (any case).
const char16_t *idData(CZovXMLNode *device)
{
    CZovXMLNode *data = device->FindChild(u"supported_device_data");
    const char16_t *name = data != nullptr ? data->GetAttribute(u"name") : nullptr;
    if (name == nullptr || !util::equalNoCase(name, u"id"))
        return nullptr;
    return elementText(data);
}

// A link that points nowhere is as missing.
bool isRegularOrMissing(const std::string &name)
{
    struct stat status {};
    return ::stat(name.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

} // namespace

int CBaseComponent::FindPackageFile(char16_t *buffer, std::size_t length)
{
    if (buffer == nullptr || length == 0)
        return 0;
    std::optional<std::u16string> unreadable;
    for (const std::string &name : files::listFiles("", "zv*.xml")) {
        const std::u16string wide = util::u8tou16(name, u'\uFFFD');
        // An entry that is not a regular file (a FIFO, a device) is never opened: it is passed over
        // as a descriptor that is not well-formed is, so that it cannot hide the package's own.
        if (!isRegularOrMissing(name)) {
            // Keeps the first such entry. If zv1.xml is a FIFO and zv2.xml a good descriptor,
            // zv2.xml is returned; if zv1.xml stands alone, its name is returned with 1.
            unreadable = unreadable.value_or(wide);
            continue;
        }
        CZovXMLReader reader;
        if (reader.LoadFile(wide.c_str()) != CZovXMLReader::Loaded ||
            reader.FindNode(nullptr, u"zov_package") == nullptr)
            continue;
        install::copyCut(buffer, length, wide);
        return 1;
    }
    // With no descriptor left, the first entry that could not be read is the package file, one that
    // cannot be read, rather than a package that has none.
    if (!unreadable)
        return 0;
    install::copyCut(buffer, length, *unreadable);
    return 1;
}

int CBaseComponent::ParsePackageFile(const char16_t *fileName)
{
    if (fileName == nullptr)
        return CZovXMLReader::ReadFailed;
    // The reader becomes a member before the load, so even after a failed load a second call ends
    // here until m_packageReader is reset.
    if (m_packageReader)
        return CZovXMLReader::NoRoot;
    m_packageReader = std::make_unique<CZovXMLReader>();
    if (const int code = m_packageReader->LoadFile(fileName); code != CZovXMLReader::Loaded)
        return code;
    CZovXMLNode *package = m_packageReader->FindNode(nullptr, u"zov_package");

    if (const char16_t *text = install::firstChildText(child(package, u"filename"))) {
        std::u16string name(text);
        // Drops the last four characters whatever they are, so "driver.inf" becomes "driver"; a
        // shorter name is kept whole, since the subtraction would wrap around.
        if (name.size() >= 4)
            name.resize(name.size() - 4);
        install::copyCut(m_packageFileName, packageNameLength, name);
    }
    readSoftwareKeys(package);
    readInstallFlags(package);
    readPrerequisites(package);
    return CZovXMLReader::Loaded;
}

// Settles m_expectedPath, the file that IsInstalled and CompareVersions look at. The first key
// whose file exists wins and ends the search; if none exists, the first candidate stays, unless a
// path was already set.
void CBaseComponent::readSoftwareKeys(CZovXMLNode *package)
{
    // Lives outside the loop, so a key without a name attribute takes the name of the last key
    // that had one.
    std::u16string keyName;
    for (CZovXMLNode *group = child(child(package, u"sw_keys"), u"sw_keys_and"); group != nullptr;
         group = group->GetNextSibling()) {
        CZovXMLNode *key = group->FindChild(u"sw_key");
        if (key == nullptr)
            continue;
        if (const char16_t *name = key->GetAttribute(u"name"))
            keyName = name;
        const char16_t *folder = elementText(key->FindChild(u"sw_key_expectedpath"));
        if (folder == nullptr)
            continue;
        const std::u16string_view folderText(folder);
        // Adds a backslash only when the folder lacks one: C:\Drv and a.sys give C:\Drv\a.sys.
        // Expansion follows the join, so variables in the name are expanded as well.
        const std::u16string joined =
            std::u16string(folderText) + (!folderText.empty() && folderText.back() == u'\\' ? u"" : u"\\") + keyName;
        const std::u16string candidate = install::expandedText(joined).substr(0, longestPath);
        if (m_expectedPath.empty())
            m_expectedPath = CStr(candidate);
        if (fileExists(candidate.c_str()) == 1) {
            m_expectedPath = CStr(candidate);
            return;
        }
    }
}

void CBaseComponent::readInstallFlags(CZovXMLNode *package)
{
    CZovXMLNode *install = child(child(package, u"installation"), u"install");
    // Without the silent attribute the flag keeps its value, but a reboot_required element without
    // a value attribute counts as no and clears its flag.
    if (CZovXMLNode *caps = child(install, u"install_caps");
        caps != nullptr && caps->GetAttribute(u"silent") != nullptr)
        m_silentCapable = isYes(caps->GetAttribute(u"silent")) ? 1 : 0;
    if (CZovXMLNode *reboot = child(install, u"reboot_required"))
        m_rebootRequired = isYes(reboot->GetAttribute(u"value")) ? 1 : 0;
}

void CBaseComponent::readPrerequisites(CZovXMLNode *package)
{
    CZovXMLNode *prerequisites = child(package, u"prerequisites");
    if (CZovXMLNode *space = child(prerequisites, u"required_diskspace"))
        if (const char16_t *size = space->GetAttribute(u"size_kb"))
            m_requiredDiskSpaceKb = install::decimalUInt32(size);

    // Each group adds at most its first supported_device.
    forEachNamed(child(child(prerequisites, u"supported_devices"), u"supported_devices_and"), u"supported_devices_and",
                 [&](CZovXMLNode *group) {
                     if (CZovXMLNode *device = group->FindChild(u"supported_device"))
                         readSupportedDevice(device);
                 });

    forEachNamed(child(child(prerequisites, u"supported_operating_systems"), u"supported_operating_system"),
                 u"supported_operating_system", [&](CZovXMLNode *system) {
                     install::SupportedSystem entry;
                     if (const char16_t *platform = system->GetAttribute(u"platform"))
                         install::copyCut(entry.platform, install::SupportedSystem::platformLength, platform);
                     auto number = [&](const char16_t *name) {
                         const char16_t *text = system->GetAttribute(name);
                         // A missing number becomes -1, which CheckOperatingSystem takes as any
                         // version or service pack.
                         return text != nullptr ? install::decimalInt32(text) : -1;
                     };
                     entry.major = number(u"major");
                     entry.minor = number(u"minor");
                     entry.minimumServicePack = number(u"sr");
                     if (const char16_t *edition = system->GetAttribute(u"edition"))
                         entry.editionMask = install::editionMask(edition);
                     AppendItem(entry);
                 });
}

// The pci, eisa and pnp branches pass their identifier to AddHardwareId; a scsi one goes to
// m_scsiIds, which CheckHardware does not consult. An unknown type adds nothing.
void CBaseComponent::readSupportedDevice(CZovXMLNode *device)
{
    const char16_t *type = device->GetAttribute(u"type");
    if (type == nullptr)
        return;
    if (util::equalNoCase(type, u"pci")) {
        std::u16string joined;
        // The order of the parts is fixed here, whatever their order in the file, and a missing
        // part adds nothing to the text.
        for (const char16_t *part : {u"ven", u"dev", u"subven", u"subdev"})
            joined += deviceData(device, part);
        AddHardwareId(install::hardwareIdText(joined).c_str());
        return;
    }
    const char16_t *id = idData(device);
    if (id == nullptr)
        return;
    if (util::equalNoCase(type, u"eisa"))
        AddHardwareId(install::hardwareIdText(id).c_str());
    else if (util::equalNoCase(type, u"pnp"))
        AddHardwareId(id);
    else if (util::equalNoCase(type, u"scsi"))
        m_scsiIds.emplace_back(id);
}

int CBaseComponent::ParseInstallFile(const char16_t *fileName)
{
    if (fileName == nullptr)
        return CZovXMLReader::ReadFailed;
    // A local reader, so the file can be parsed again; a failed load returns before any field has
    // changed.
    CZovXMLReader reader;
    if (const int code = reader.LoadFile(fileName); code != CZovXMLReader::Loaded)
        return code;
    CZovXMLNode *root = reader.FindNode(nullptr, u"zov_install");
    CZovXMLNode *information = child(root, u"inf_information");
    const char16_t *specific = infElementName(kernel::systemProfile().majorVersion);
    CZovXMLNode *inf = specific != nullptr ? child(information, specific) : nullptr;
    if (inf == nullptr)
        inf = child(information, u"inf_file");
    if (inf != nullptr) {
        if (const char16_t *path = inf->GetAttribute(u"filename"))
            m_infPath = CStr(path);
        // The numbers are those Install chooses by, 1 for the INF path and 2 for the driver path.
        // Another type leaves m_installType alone, and at its initial -1 Install reports an
        // unknown type.
        if (const char16_t *type = inf->GetAttribute(u"type"); type != nullptr && util::equalNoCase(type, u"LEGACY"))
            m_installType = 1;
        else if (type != nullptr && util::equalNoCase(type, u"PNP"))
            m_installType = 2;
        if (const char16_t *section = inf->GetAttribute(u"section"))
            m_infSection = CStr(section);
        if (const char16_t *service = inf->GetAttribute(u"service_name"))
            m_serviceName = CStr(service);
    }
    CZovXMLNode *shell = child(child(root, u"ShellExecute"), u"ShellExecute_Info");
    if (shell != nullptr) {
        // Variables are expanded before the cut, so the limit applies to the final path. Without a
        // file attribute the command stays as it was, and an empty one makes Install skip that
        // step.
        if (const char16_t *file = shell->GetAttribute(u"file"))
            install::copyCut(m_postInstallCommand, pathLength, install::expandedText(file));
        if (const char16_t *folder = shell->GetAttribute(u"DefaultDir"))
            install::copyCut(m_postInstallFolder, pathLength, install::expandedText(folder));
    }
    return CZovXMLReader::Loaded;
}
