/*
 * Exercises a registry that keeps each root in a JSON file under the drive root and its volatile
 * keys in memory, and the list of present devices that rests on those keys. A test that touches
 * the store first makes a RegistryScene, because volatile keys belong to the process and would
 * otherwise pass from one test to the next. Calls name a root, a key path and perhaps a value, and
 * answer with a status code. Where a change has to fail, a mark of the file taken beforehand is
 * compared afterwards to show that the file stayed as it was.
 */
#include "platform/devices/DevicesControl.h"
#include "platform/devices/PresentDevices.h"
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"

#include "platform/files/FilesControl.h"

#include "tests/support/FileMark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using registry::Root;

constexpr Root machine = Root::LocalMachine;

// A drive root of its own and no volatile keys.
class RegistryScene {
public:
    // The drive root member is built before this body runs and torn down after the destructor's
    // body, so both clearings happen while the scene's own root is in place.
    RegistryScene() { registry::control::forgetVolatileKeys(); }
    ~RegistryScene() { registry::control::forgetVolatileKeys(); }
    std::filesystem::path root() const { return drives_.path(); }

private:
    files::control::TemporaryDriveRoot drives_;
};

// Counts up from index 0 until enumKey answers anything but Success. A failure therefore ends the
// list just as its natural end does, and one at index 0 gives an empty list.
std::vector<std::u16string> subkeys(Root root, const std::u16string &path)
{
    std::vector<std::u16string> names;
    std::u16string name;
    for (std::uint32_t i = 0; registry::enumKey(root, path, i, name) == registry::Success; ++i)
        names.push_back(name);
    return names;
}

TEST(RegistryStore, KeepsKeysAndValuesWithoutRegardToCase)
{
    RegistryScene scene;
    EXPECT_EQ(registry::openKey(machine, u"Software\\Zov"), registry::FileNotFound);
    // Blackslashes at either end of the path are dropped, and the missing parents are made on the
    // way: Software\Zov, not found a moment ago, opens on the next line.
    ASSERT_EQ(registry::createKey(machine, u"\\Software\\Zov\\Tool\\", false), registry::Success);
    EXPECT_EQ(registry::openKey(machine, u"SOFTWARE\\zov"), registry::Success);
    // A Dword is stored as four bytes with the lowest first, so these are the number 3.
    ASSERT_EQ(registry::setValue(machine, u"software\\ZOV\\tool", u"Count", {registry::Dword, {3, 0, 0, 0}}),
              registry::Success);

    registry::Value value;
    ASSERT_EQ(registry::queryValue(machine, u"Software\\Zov\\Tool", u"COUNT", value), registry::Success);
    EXPECT_EQ(value.type, registry::Dword);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(registry::queryValue(machine, u"Software\\Zov\\Tool", u"Other", value), registry::FileNotFound);
    // The roots share nothing: the value just read under the machine root is unknown under the
    // current user's.
    EXPECT_EQ(registry::queryValue(Root::CurrentUser, u"Software\\Zov\\Tool", u"Count", value), registry::FileNotFound);

    // Names keep the letter case they were created with, though the calls since then wrote zov and
    // ZOV.
    EXPECT_EQ(subkeys(machine, u"software"), std::vector<std::u16string>{u"Zov"});
    // A key that still has a subkey cannot be deleted. Zov holds Tool, so the deletions below go
    // from the bottom up.
    EXPECT_EQ(registry::deleteKey(machine, u"Software\\Zov"), registry::AccessDenied);
    EXPECT_EQ(registry::deleteValue(machine, u"Software\\Zov\\Tool", u"count"), registry::Success);
    EXPECT_EQ(registry::deleteValue(machine, u"Software\\Zov\\Tool", u"count"), registry::FileNotFound);
    EXPECT_EQ(registry::deleteKey(machine, u"Software\\Zov\\Tool"), registry::Success);
    EXPECT_EQ(registry::deleteKey(machine, u"Software\\Zov"), registry::Success);
    EXPECT_EQ(registry::openKey(machine, u"Software\\Zov"), registry::FileNotFound);
}

TEST(RegistryStore, WritesEachRootThroughToItsFileAndReadsItAtEveryCall)
{
    RegistryScene scene;
    ASSERT_EQ(registry::createKey(machine, u"Software\\Zov", false), registry::Success);
    // A second root is filled so that losing the first one's file can be shown to leave it alone.
    ASSERT_EQ(registry::createKey(Root::CurrentUser, u"Software\\Mine", false), registry::Success);
    const std::filesystem::path machineFile = scene.root() / "registry" / "HKEY_LOCAL_MACHINE.json";
    ASSERT_TRUE(std::filesystem::exists(machineFile));
    ASSERT_TRUE(std::filesystem::exists(scene.root() / "registry" / "HKEY_CURRENT_USER.json"));

    // Another process's change is seen at the next call.
    std::filesystem::remove(machineFile);
    EXPECT_EQ(registry::openKey(machine, u"Software\\Zov"), registry::FileNotFound);
    EXPECT_EQ(registry::openKey(Root::CurrentUser, u"Software\\Mine"), registry::Success);

    // Text that does not parse makes the whole root read as empty, so even the top key Software is
    // not found.
    std::ofstream(machineFile) << "not a hive";
    EXPECT_EQ(registry::openKey(machine, u"Software"), registry::FileNotFound);
}

// A key or value name that is not well-formed UTF-16 has no form in the hive's file: the change
// fails as an invalid parameter, the file stays as it was, and the process goes on.
TEST(RegistryStore, RefusesNamesThatAreNotWellFormedUtf16)
{
    RegistryScene scene;
    ASSERT_EQ(registry::createKey(machine, u"Software\\Zov", false), registry::Success);
    const std::filesystem::path machineFile = scene.root() / "registry" / "HKEY_LOCAL_MACHINE.json";
    const std::string before = testsupport::fileMark(machineFile.string());
    // These are a high and a low surrogate. Either one alone at the end of a name has no partner,
    // so the name cannot be turned into UTF-8.
    for (const char16_t unit : {char16_t(0xD800), char16_t(0xDC00)}) {
        SCOPED_TRACE(int(unit));
        const std::u16string name = u"Name" + std::u16string(1, unit);
        EXPECT_EQ(registry::createKey(machine, u"Software\\" + name, false), registry::InvalidParameter);
        EXPECT_EQ(registry::setValue(machine, u"Software\\Zov", name, registry::stringValue(u"x")),
                  registry::InvalidParameter);
        EXPECT_EQ(testsupport::fileMark(machineFile.string()), before);
    }
}

// A hive that cannot be read whole reads as an empty root, but no change replaces it: the change
// fails with the read's error and the file stays as it was. A hive that is no regular file (a FIFO,
// a device, a folder) is never read, so never waited on, and nothing is renamed over it.
TEST(RegistryStore, NeverWritesOverAHiveThatCannotBeReadWhole)
{
    struct Case {
        const char *name;
        std::string text;
        std::uintmax_t size; // grown to this size with zero bytes when larger than the text
        // What the attempted change must return. Opening a key answers FileNotFound in every row,
        // so only the change tells the causes apart.
        std::uint32_t error;
        mode_t kind = S_IFREG;
    };
    // The first row holds a well-formed hive grown to 64 MiB plus one byte, 67108865 in all. It
    // must fail as an I/O error and not as a corrupt hive, so the size is what decides. The nested
    // row goes 100000 arrays deep and must come back as corrupt data.
    const Case cases[] = {
        {"past its bound", R"({"keys": [{"path": "Software\\Kept", "values": []}]})", (std::uintmax_t(64) << 20) + 1,
         registry::RegistryIoFailed},
        {"not a hive", "not a hive", 0, registry::RegistryCorrupt},
        {"a key of another shape", R"({"keys": [{"path": 7, "values": []}]})", 0, registry::RegistryCorrupt},
        {"keys nested deep", R"({"keys": )" + std::string(100000, '[') + std::string(100000, ']') + "}", 0,
         registry::RegistryCorrupt},
        {"a FIFO", "", 0, registry::RegistryIoFailed, S_IFIFO},
        {"a device", "", 0, registry::RegistryIoFailed, S_IFCHR},
        {"a folder", "", 0, registry::RegistryIoFailed, S_IFDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegistryScene scene;
        const std::filesystem::path file = scene.root() / "registry" / "HKEY_LOCAL_MACHINE.json";
        std::filesystem::create_directories(file.parent_path());
        // Only the kinds that are neither folder nor regular file reach mknod, which ignores the
        // device number for a FIFO. Making a device takes privileges, so a row whose mknod fails
        // is skipped instead of failing the test.
        if (c.kind == S_IFDIR)
            std::filesystem::create_directories(file);
        else if (c.kind != S_IFREG && ::mknod(file.c_str(), c.kind | 0600, makedev(1, 3)) != 0) {
            std::printf("skipped: %s needs root\n", c.name);
            continue;
        } else if (c.kind == S_IFREG)
            std::ofstream(file, std::ios::binary) << c.text;
        // A size of 0 is never above the text's length, so it leaves the file alone. The stream
        // above was a temporary and is already closed, so the text is on disk before the file
        // grows.
        if (c.size > c.text.size())
            std::filesystem::resize_file(file, c.size);
        const std::string before = testsupport::fileMark(file.string());

        // The oversized hive does name Software\Kept, so finding it here would mean that a part of
        // the file had been used.
        EXPECT_EQ(registry::openKey(machine, u"Software\\Kept"), registry::FileNotFound);
        EXPECT_EQ(registry::createKey(machine, u"Software\\New", false), c.error);
        EXPECT_EQ(registry::openKey(machine, u"Software\\New"), registry::FileNotFound);
        EXPECT_EQ(testsupport::fileMark(file.string()), before) << "the hive was written over";
        // Volatile keys live in memory: they change no file.
        EXPECT_EQ(registry::createKey(machine, u"Volatile", true), registry::Success);
    }
}

TEST(RegistryStore, KeepsVolatileKeysInMemoryOnly)
{
    RegistryScene scene;
    ASSERT_EQ(registry::createKey(machine, u"Enum\\Dev", false), registry::Success);
    ASSERT_EQ(registry::createKey(machine, u"Enum\\Dev\\Control", true), registry::Success);
    // A lasting key below a volatile one would lose its parent when the volatile keys are
    // forgotten, so it is refused; the same path is accepted as volatile on the next line.
    EXPECT_EQ(registry::createKey(machine, u"Enum\\Dev\\Control\\Below", false), registry::ChildMustBeVolatile);
    EXPECT_EQ(registry::createKey(machine, u"Enum\\Dev\\Control\\Below", true), registry::Success);
    // Listing joins both stores: Dev is in the file, while its subkey Control is only in memory.
    EXPECT_EQ(subkeys(machine, u"Enum\\Dev"), std::vector<std::u16string>{u"Control"});
    ASSERT_EQ(registry::setValue(machine, u"Enum\\Dev\\Control", u"x", {registry::Sz, {'a', 0, 0, 0}}),
              registry::Success);

    std::ifstream file(scene.root() / "registry" / "HKEY_LOCAL_MACHINE.json");
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Looking for the key's name is enough, as its value and the key Below could only be stored
    // under a path that contains it.
    EXPECT_EQ(written.find("Control"), std::string::npos);

    // Control goes with all that was below it, while its parent Dev is read from the file again.
    registry::control::forgetVolatileKeys();
    EXPECT_EQ(registry::openKey(machine, u"Enum\\Dev\\Control"), registry::FileNotFound);
    EXPECT_EQ(registry::openKey(machine, u"Enum\\Dev"), registry::Success);
}

TEST(RegistryStore, ReadsMultiStringsWithinTheirBytes)
{
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::u16string> strings;
    };
    // The bytes are UTF-16 with the low byte first; a zero unit ends each string and an empty
    // string ends the list. Three bytes hold one whole unit, so the odd one is dropped. In the
    // last row a and its terminator are followed by another zero unit, which ends the list before
    // b is reached.
    const Case cases[] = {
        {"two strings", registry::multiStringBytes({u"ab", u"c"}), {u"ab", u"c"}},
        {"empty list", registry::multiStringBytes({}), {}},
        {"cut without terminators", {'a', 0, 'b', 0}, {u"ab"}},
        {"odd byte ignored", {'a', 0, 'b'}, {u"a"}},
        {"stops at the empty string", {'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0}, {u"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry::multiStrings(c.bytes.data(), c.bytes.size()), c.strings);
    }
}

// A device's key and hardware IDs last, while the mark that it is present is volatile. Forgetting
// the volatile keys thus empties the list of present devices but leaves the IDs readable.
TEST(PresentDevices, AreTheEnumKeysMarkedWithAVolatileControlKey)
{
    RegistryScene scene;
    // The count of enumerations is shared by the process, so it is reset for the single listing
    // below to be counted as 1.
    devices::control::resetEnumerations();
    devices::control::addDevice(u"PCI\\VEN_1000&DEV_0079\\4&1", {u"PCI\\VEN_1000&DEV_0079", u"PCI\\CC_0104"});
    devices::control::addDevice(u"ROOT\\ZOV\\0000", {u"ROOT\\ZOV"});
    devices::control::addDevice(u"ROOT\\GONE\\0000", {u"ROOT\\GONE"});
    devices::control::removeDevice(u"ROOT\\GONE\\0000");

    EXPECT_EQ(devices::presentDevices(),
              (std::vector<std::u16string>{u"PCI\\VEN_1000&DEV_0079\\4&1", u"ROOT\\ZOV\\0000"}));
    EXPECT_EQ(devices::control::enumerations(), 1u);
    std::vector<std::uint8_t> bytes;
    // The device is found by its name in lower case, and its IDs come back in the case and order
    // they were added with.
    ASSERT_TRUE(devices::hardwareIdBytes(u"pci\\ven_1000&dev_0079\\4&1", bytes));
    EXPECT_EQ(registry::multiStrings(bytes.data(), bytes.size()),
              (std::vector<std::u16string>{u"PCI\\VEN_1000&DEV_0079", u"PCI\\CC_0104"}));
    EXPECT_FALSE(devices::hardwareIdBytes(u"ROOT\\NONE\\0000", bytes));

    // The system forgets which devices it started when it restarts; the keys stay.
    registry::control::forgetVolatileKeys();
    EXPECT_TRUE(devices::presentDevices().empty());
    EXPECT_TRUE(devices::hardwareIdBytes(u"ROOT\\ZOV\\0000", bytes));
}

} // namespace
