/*
 * Imitates device installation on top of the registry store and INF files. A new device passes
 * through createRootDevice, registerDevice, buildClassDriverList, selectDriver and installDevice,
 * with a DeviceRecord carrying the state between them; updateDriverForPlugAndPlayDevices instead
 * works on devices already present. Both ways end in installOn, which writes the driver values to
 * the device's key. Except for classGuidsFromName, the device calls begin with a StandInCall, and
 * a fault set there becomes the answer before anything else is done. The outcome that tests choose
 * lives in one Setup object behind a mutex.
 */
#include "platform/devices/DeviceSetup.h"
#include "platform/devices/DeviceSetupControl.h"
#include "platform/devices/PresentDevices.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/faults/StandInCall.h"
#include "platform/files/FileQueries.h"
#include "platform/inf/InfFile.h"
#include "platform/inf/InfText.h"
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace devices {

namespace {

constexpr registry::Root machine = registry::Root::LocalMachine;
constexpr std::u16string_view classKey = u"System\\CurrentControlSet\\Control\\Class";
constexpr std::u16string_view enumKey = u"System\\CurrentControlSet\\Enum";

// The mutex guards the other three fields. A failure of SetupSuccess means that installs go ahead;
// any other code is what installOn answers.
struct Setup {
    std::mutex mutex;
    bool reboot = false;
    std::uint32_t failure = SetupSuccess;
    std::vector<std::u16string> updates;
};

Setup &setup()
{
    // A function-local static is built on first use, and the language makes that first use
    // thread-safe.
    static Setup instance;
    return instance;
}

std::u16string deviceKey(const std::u16string &instance)
{
    return std::u16string(enumKey) + u"\\" + instance;
}

// Each model of the INF: its install section and its hardware identifiers.
struct Model {
    std::u16string installSection;
    std::vector<std::u16string> hardwareIds;
};

// Follows each manufacturer line to its model sections and lists their models in file order. A
// missing section adds nothing, so an INF without models gives an empty list.
std::vector<Model> modelsOf(const inf::InfFile &file)
{
    std::vector<Model> models;
    const std::vector<inf::InfLine> *manufacturers = file.section(u"Manufacturer");
    for (std::size_t m = 0; manufacturers != nullptr && m < manufacturers->size(); ++m) {
        const inf::InfLine &maker = (*manufacturers)[m];
        std::vector<std::u16string> sections{maker.field(1)};
        // Field 1 names the models section and each further field is a suffix for a variant of it:
        // the fields "Disks, NTamd64" lead to the sections "Disks" and "Disks.NTamd64".
        for (std::size_t d = 2; d <= maker.fieldCount(); ++d)
            sections.push_back(maker.field(1) + u"." + maker.field(d));
        for (const std::u16string &name : sections) {
            const std::vector<inf::InfLine> *lines = file.section(name);
            for (std::size_t i = 0; lines != nullptr && i < lines->size(); ++i) {
                // A model line holds the install section in field 1 and identifiers from field 2
                // on; compatible identifiers listed after the hardware one land in the same vector
                // and match just the same.
                Model model{(*lines)[i].field(1), {}};
                for (std::size_t f = 2; f <= (*lines)[i].fieldCount(); ++f)
                    model.hardwareIds.push_back((*lines)[i].field(f));
                models.push_back(model);
            }
        }
    }
    return models;
}

// Takes the service from the first section, in the file's order, that has an AddService line; the
// result is empty when none has.
std::u16string firstService(const inf::InfFile &file)
{
    for (const std::u16string &name : file.sectionNames())
        if (const inf::InfLine *line = file.line(name, u"AddService"))
            return line->field(1);
    return {};
}

// Records the driver and its service on the device's key and marks the device present.
std::uint32_t installOn(const std::u16string &instance, const std::u16string &driver, const inf::InfFile &file,
                        bool &reboot)
{
    // The lock is held through the registry writes, so callers must not hold it: std::mutex cannot
    // be locked twice by one thread.
    std::lock_guard lock(setup().mutex);
    // Tested before the first write, so a chosen failure leaves the device's key and the caller's
    // reboot flag as they were.
    if (setup().failure != SetupSuccess)
        return setup().failure;
    const std::u16string key = deviceKey(instance);
    registry::setValue(machine, key, u"Driver", registry::stringValue(driver));
    registry::setValue(machine, key, u"Service", registry::stringValue(firstService(file)));
    // This subkey is what presentDevices looks for when it decides whether a device is present.
    registry::createKey(machine, key + u"\\Control", true);
    reboot = setup().reboot;
    return SetupSuccess;
}

// The files that an install section copies, by the names the package carries them under.
std::vector<std::u16string> filesToCopy(const inf::InfFile &file, const std::u16string &installSection)
{
    std::vector<std::u16string> names;
    const std::vector<inf::InfLine> *lines = file.section(installSection);
    for (std::size_t i = 0; lines != nullptr && i < lines->size(); ++i) {
        if (!util::equalNoCase((*lines)[i].key, u"CopyFiles"))
            continue;
        for (const std::u16string &field : (*lines)[i].fields) {
            // A leading @ marks a file named directly: "@a.sys" gives "a.sys". Any other field
            // names a section that lists files.
            if (!field.empty() && field.front() == u'@') {
                names.push_back(field.substr(1));
                continue;
            }
            const std::vector<inf::InfLine> *listed = file.section(field);
            // A listed line gives the target name, then optionally the source name. The package
            // carries the file under its source name, so "a.sys,b.sys" gives "b.sys" and "a.sys"
            // alone gives "a.sys".
            for (std::size_t j = 0; listed != nullptr && j < listed->size(); ++j)
                names.push_back((*listed)[j].field(2).empty() ? (*listed)[j].field(1) : (*listed)[j].field(2));
        }
    }
    return names;
}

// The file is beside the INF, as it is or compressed.
bool besideInf(const std::u16string &infPath, const std::u16string &name)
{
    const std::size_t slash = infPath.rfind(u'\\');
    // The slash is kept in the folder, so names can be appended directly; a path without one gives
    // an empty folder and the bare name is looked up.
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : infPath.substr(0, slash + 1);
    for (const std::u16string &form : {name, inf::compressedFileName(name)}) {
        // A name that has no exact UTF-8 form is passed over and counts as not found.
        const std::optional<std::string> path = util::exactU16toU8(folder + form);
        if (path && files::isExistingFile(*path))
            return true;
    }
    return false;
}

bool hasHardwareId(const std::u16string &instance, const std::u16string &hardwareId)
{
    std::vector<std::uint8_t> bytes;
    // A device whose identifiers cannot be read simply does not match; it is not an error.
    if (!hardwareIdBytes(instance, bytes))
        return false;
    for (const std::u16string &id : registry::multiStrings(bytes.data(), bytes.size()))
        if (util::equalNoCase(id, hardwareId))
            return true;
    return false;
}

} // namespace

std::vector<std::u16string> classGuidsFromName(const std::u16string &className, std::size_t max)
{
    std::vector<std::u16string> guids;
    std::u16string guid;
    for (std::uint32_t index = 0;
         guids.size() < max && registry::enumKey(machine, classKey, index, guid) == registry::Success; ++index) {
        registry::Value value;
        const std::u16string key = std::u16string(classKey) + u"\\" + guid;
        if (registry::queryValue(machine, key, u"Class", value) == registry::Success &&
            util::equalNoCase(registry::stringOf(value), className))
            guids.push_back(guid);
    }
    return guids;
}

bool removeDevice(const std::u16string &instance)
{
    const faults::StandInCall call("devices.remove", std::u16string_view(instance));
    if (call.fault())
        return false;
    const std::u16string key = std::u16string(enumKey) + u"\\" + instance;
    // The key has to open before the tree is deleted, which is how an unknown device comes to
    // answer false.
    return registry::openKey(machine, key) == registry::Success &&
           registry::deleteTree(machine, key) == registry::Success;
}

std::uint32_t createRootDevice(const std::u16string &classGuid, const std::u16string &name, DeviceRecord &record)
{
    const faults::StandInCall call("devices.createRoot", std::u16string_view(name));
    if (call.fault())
        return *call.fault();
    if (classGuid.empty() || name.empty())
        return InvalidClass;
    // Replaces the whole record, so the driver path must be set after this call and before
    // buildClassDriverList. The name "abc" gives the instance "Root\abc\0000"; the registry is not
    // touched yet.
    record = DeviceRecord{u"Root\\" + name + u"\\0000", classGuid, {}, {}, 0, false};
    return SetupSuccess;
}

std::uint32_t registerDevice(const DeviceRecord &record)
{
    const faults::StandInCall call("devices.register", std::u16string_view(record.instance));
    if (call.fault())
        return *call.fault();
    const std::u16string key = deviceKey(record.instance);
    // Opening the key tests whether the instance is taken; an existing device keeps its class,
    // since nothing has been written by then.
    if (registry::openKey(machine, key) == registry::Success)
        return DevinstAlreadyExists;
    if (const std::uint32_t created = registry::createKey(machine, key, false); created != registry::Success)
        return created;
    return registry::setValue(machine, key, u"ClassGUID", registry::stringValue(record.classGuid));
}

std::uint32_t buildClassDriverList(DeviceRecord &record)
{
    const faults::StandInCall call("devices.driverList", std::u16string_view(record.instance));
    if (call.fault())
        return *call.fault();
    const std::unique_ptr<inf::InfFile> file = inf::InfFile::open(record.driverPath);
    if (file == nullptr)
        return NoCompatDrivers;
    // The old list is dropped only once the INF has opened. Entries keep the order of modelsOf,
    // and their positions are the indexes that selectDriver takes.
    record.drivers.clear();
    for (const Model &model : modelsOf(*file))
        record.drivers.push_back(model.installSection);
    return SetupSuccess;
}

std::uint32_t selectDriver(DeviceRecord &record, std::size_t index)
{
    const faults::StandInCall call("devices.selectDriver", std::u16string_view(record.instance));
    if (call.fault())
        return *call.fault();
    // With two drivers the valid indexes are 0 and 1, and 2 answers NoMoreItems, so a caller can
    // count up until that code; an empty list gives it at index 0.
    if (index >= record.drivers.size())
        return NoMoreItems;
    record.selected = index;
    record.driverSelected = true;
    return SetupSuccess;
}

std::uint32_t installDevice(const DeviceRecord &record, bool &reboot)
{
    const faults::StandInCall call("devices.install", std::u16string_view(record.instance));
    if (call.fault())
        return *call.fault();
    const std::unique_ptr<inf::InfFile> file = inf::InfFile::open(record.driverPath);
    // The device must have been registered first; an INF that does not open gives the same code as
    // a missing key.
    if (file == nullptr || registry::openKey(machine, deviceKey(record.instance)) != registry::Success)
        return NoSuchDevinst;
    return installOn(record.instance, record.classGuid + u"\\0000", *file, reboot);
}

std::uint32_t updateDriverForPlugAndPlayDevices(const std::u16string &hardwareId, const std::u16string &infPath, bool,
                                                bool &reboot)
{
    const faults::StandInCall call("devices.update", std::u16string_view(hardwareId));
    if (call.fault())
        return *call.fault();
    {
        // The lock ends with this block because installOn takes the same mutex later. The request
        // is noted before any check, so updates that fail below are listed too.
        std::lock_guard lock(setup().mutex);
        setup().updates.push_back(hardwareId);
    }
    reboot = false;
    std::vector<std::u16string> matching;
    for (const std::u16string &instance : presentDevices())
        if (hasHardwareId(instance, hardwareId))
            matching.push_back(instance);
    // Devices are looked for before the INF is opened, so NoSuchDevinst wins when both the device
    // and the INF are missing.
    if (matching.empty())
        return NoSuchDevinst;
    const std::unique_ptr<inf::InfFile> file = inf::InfFile::open(infPath);
    if (file == nullptr)
        return NoCompatDrivers;
    const std::vector<Model> models = modelsOf(*file);
    // The first model that lists the identifier wins, in the order modelsOf gives, where a plain
    // section comes before its suffixed variants.
    const auto model = std::find_if(models.begin(), models.end(), [&](const Model &candidate) {
        return std::any_of(candidate.hardwareIds.begin(), candidate.hardwareIds.end(),
                           [&](const std::u16string &id) { return util::equalNoCase(id, hardwareId); });
    });
    if (model == models.end())
        return NoCompatDrivers;
    const std::vector<std::u16string> needed = filesToCopy(*file, model->installSection);
    // All files are checked before the first device is changed, so a missing one leaves every
    // device's key as it was.
    if (!std::all_of(needed.begin(), needed.end(), [&](const std::u16string &name) { return besideInf(infPath, name); }))
        return SetupFileNotFound;
    // A failure ends the loop, and devices handled before it keep their new values.
    for (const std::u16string &instance : matching) {
        bool asked = false;
        if (const std::uint32_t installed = installOn(instance, model->installSection, *file, asked);
            installed != SetupSuccess)
            return installed;
        // One device asking for a restart is enough, and a later one that does not ask cannot
        // clear it.
        reboot = reboot || asked;
    }
    return SetupSuccess;
}

namespace control {

void addDeviceClass(const std::u16string &guid, const std::u16string &className)
{
    const std::u16string key = std::u16string(classKey) + u"\\" + guid;
    registry::createKey(machine, key, false);
    // This is the value that classGuidsFromName compares with the wanted name.
    registry::setValue(machine, key, u"Class", registry::stringValue(className));
}

void askReboot(bool reboot)
{
    std::lock_guard lock(setup().mutex);
    setup().reboot = reboot;
}

void failDeviceInstall(std::uint32_t code)
{
    std::lock_guard lock(setup().mutex);
    setup().failure = code;
}

void resetDeviceSetup()
{
    std::lock_guard lock(setup().mutex);
    setup().reboot = false;
    setup().failure = SetupSuccess;
    setup().updates.clear();
}

std::vector<std::u16string> driverUpdates()
{
    std::lock_guard lock(setup().mutex);
    // The copy is made while the lock is still held, so the caller gets a list that later updates
    // do not change.
    return setup().updates;
}

} // namespace control

} // namespace devices
