/*
 * Runs CBaseComponent against an InstallScene, which supplies the package files, and against
 * controllable devices, file versions and system data. A test sets up the scene first, then builds
 * the component, calls Init where the descriptor matters, and asks for properties, hardware or the
 * processor. GetProperty fills the caller's buffer and answers 1, or answers 0; the tests prefill
 * the buffers to see whether anything was written. The XML fragments below are put inside a
 * package by package().
 */
#include "install/CBaseComponent.h"
#include "install/InstallStatus.h"

#include "InstallScene.h"
#include "platform/devices/DevicesControl.h"
#include "platform/kernel/SystemControl.h"
#include "platform/version/VersionControl.h"

#include <gtest/gtest.h>

#include <cstring>

using installtest::InstallScene;
using installtest::narrow;
using installtest::package;
using installtest::wide;

namespace {

// The spelling 'EN' differs in case from the queries on purpose, and the French description has no
// CDATA section, which the table below relies on.
const std::string names = "<name><name_xlate lang='EN'>Enclosure ROM</name_xlate>"
                          "<name_xlate lang='ja'>\xE6\x97\xA5\xE6\x9C\xAC</name_xlate></name>"
                          "<description><description_xlate lang='en'><![CDATA[First line\n  second]]>"
                          "</description_xlate><description_xlate lang='fr'>sans cdata</description_xlate>"
                          "</description><version value='2.14'/>";

// Reads a text property into a buffer of '#' and returns what stands before the first NUL. An
// untouched buffer comes back as size + 1 marks: 65 for a size of 64. For a size of -1 the buffer
// is still made for one unit, so two marks come back, while the component is given the -1 itself.
std::string property(CBaseComponent &component, int id, int size, const char16_t *language, int *answer)
{
    // One unit past the size, so an overrun shows; then a terminator for reading it back.
    std::vector<char16_t> buffer(static_cast<std::size_t>(std::max(size, 1)) + 1, u'#');
    buffer.push_back(u'\0');
    *answer = component.GetProperty(id, buffer.data(), size, language);
    return narrow(std::u16string(buffer.data(), std::char_traits<char16_t>::length(buffer.data())));
}

TEST(CBaseComponent, AnswersTextPropertiesByLanguageAndBufferSize)
{
    InstallScene scene;
    scene.write("zvpkg.xml", package(names));
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);

    struct Case {
        const char *name;
        int id;
        int size;
        const char16_t *language;
        int answer;
        std::string text; // the buffer up to its terminator; "#..." when untouched
    };
    // The size counts the terminator: "Enclosure ROM" has 13 characters, so 13 is refused and 14
    // is enough. A refused request leaves the buffer untouched instead of cutting the text. A name
    // in a missing language falls back to English, but a description that exists without CDATA is
    // refused. Identifier 3 needs an installed file, which this package does not name.
    const Case cases[] = {
        {"name in English for en", 1, 64, u"en", 1, "Enclosure ROM"},
        {"name in Japanese", 1, 64, u"JA", 1, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"name falls back to English", 1, 64, u"de", 1, "Enclosure ROM"},
        {"an unknown language is English", 1, 64, nullptr, 1, "Enclosure ROM"},
        {"a name as long as the buffer", 1, 13, u"en", 0, std::string(14, '#')},
        {"a name one shorter than the buffer", 1, 14, u"en", 1, "Enclosure ROM"},
        {"description keeps its CDATA lines", 2, 64, u"en", 1, "First line\n  second"},
        {"description without CDATA for the language", 2, 64, u"fr", 0, std::string(65, '#')},
        {"version", 4, 64, u"en", 1, "2.14"},
        {"version in a buffer too small", 4, 4, u"en", 0, std::string(5, '#')},
        {"no installed file", 3, 64, u"en", 0, std::string(65, '#')},
        {"a negative size", 1, -1, u"en", 0, "##"},
        {"an unknown property", 9, 64, u"en", 0, std::string(65, '#')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that is neither answer, so a call that sets nothing would show.
        int answer = -1;
        EXPECT_EQ(property(component, c.id, c.size, c.language, &answer), c.text);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(CBaseComponent, AnswersFlagPropertiesAndNothingIntoANullBuffer)
{
    InstallScene scene;
    scene.write("zvpkg.xml", package("<installation><install><install_caps silent='no'/>"
                                     "<reboot_required value='yes'/></install></installation>"));
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);
    struct Case {
        int id;
        std::int32_t value;
    };
    // Identifiers 6 to 8 answer with a 32-bit number and not with text, so the size passed below
    // is that of the integer in bytes.
    const Case cases[] = {{6, 0}, {7, 0}, {8, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // -7 is no flag value, so a 0 read back must have been written by the call.
        std::int32_t value = -7;
        EXPECT_EQ(component.GetProperty(c.id, &value, sizeof value, u"en"), 1);
        EXPECT_EQ(value, c.value);
    }
    // A null buffer is refused for every identifier from 1 to 9, the unknown 9 included, even
    // though the size claims room.
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(component.GetProperty(id, nullptr, 64, u"en"), 0) << id;
}

TEST(CBaseComponent, AnEmptyPackageIsInstallableAndHasNoInstallPath)
{
    InstallScene scene;
    CBaseComponent component;
    ASSERT_EQ(component.Init(), 1);
    install::InstallStatusRecord record;
    // Fills the record with a non-zero pattern, so the status and the empty text checked below
    // must come from the component and not from fresh memory.
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(component.GetProperty(5, &record, sizeof record, u"en"), 1);
    EXPECT_EQ(record.status, install::Installable);
    EXPECT_EQ(record.text[0], u'\0');
    char16_t message[64] = {u'#', 0};
    // With no descriptor there is no kind of installation to choose, so Install answers 0 and puts
    // the reason into the message buffer.
    EXPECT_EQ(component.Install(0, nullptr, message, 64, u"en"), 0);
    EXPECT_EQ(std::u16string(message), u"Unknown INF file type -- installation will not continue.");
    EXPECT_EQ(component.CheckOperatingSystem(), 1);
    // Comparing versions answers 0 when the package gives none.
    EXPECT_EQ(component.CompareVersions(), 0);
}

TEST(CBaseComponent, InitialisesFromTheFilesThatExist)
{
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> files;
        int answer;
    };
    // A missing descriptor is no failure, and neither is a broken file whose name begins with zv:
    // Init still answers 1. Only an install file that is not well-formed makes it answer 0.
    const Case cases[] = {
        {"no descriptor files", {}, 1},
        {"a descriptor", {{"zvpkg.xml", package(names)}}, 1},
        {"a descriptor and an install file", {{"zvpkg.xml", package(names)}, {"Install.XML", "<zov_install/>"}}, 1},
        {"an install file that is not well-formed", {{"install.xml", "<zov_install>"}}, 0},
        {"no descriptor among broken zv files", {{"zvbad.xml", "<zov_package>"}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, before the component, so that Init finds only this case's
        // files.
        InstallScene scene;
        for (const auto &[name, content] : c.files)
            scene.write(name, content);
        CBaseComponent component;
        EXPECT_EQ(component.Init(), c.answer);
    }
}

// Names the same vendor and device numbers as the device added in the test below; its presence
// alone decides whether Init looks at the devices.
const std::string hardware = "<prerequisites><supported_devices><supported_devices_and>"
                             "<supported_device type='pci'>"
                             "<supported_device_data name='ven'>1000</supported_device_data>"
                             "<supported_device_data name='dev'>0079</supported_device_data>"
                             "</supported_device></supported_devices_and></supported_devices></prerequisites>";

TEST(CBaseComponent, EnumeratesDevicesOnceAndOnlyWhenThePackageListsHardware)
{
    struct Case {
        const char *name;
        std::string inside;
        std::uint32_t enumerations;
    };
    const Case cases[] = {
        {"no hardware listed", names, 0},
        {"hardware listed", names + hardware, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        devices::control::addDevice(u"PCI\\VEN_1000&DEV_0079\\4&1", {u"PCI\\VEN_1000&DEV_0079&SUBSYS_0000&REV_01",
                                                                     u"PCI\\VEN_1000&DEV_0079&SUBSYS_0000"});
        scene.write("zvpkg.xml", package(c.inside));
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        // Read before the first hardware question, so it counts only what building the component
        // and Init did: 0 without listed hardware, 1 with it.
        EXPECT_EQ(devices::control::enumerations(), c.enumerations);
        // Holds in both cases, so a component that skipped the enumeration in Init can still
        // answer. The question is in lower case and is only the beginning of the reported
        // identifier.
        EXPECT_EQ(component.IsHardwarePresent(u"pci\\ven_1000&dev_0079"), 1);
    }
}

TEST(CBaseComponent, FindsPresentHardwareWithoutRegardToCase)
{
    InstallScene scene;
    devices::control::addDevice(u"PCI\\VEN_1000&DEV_0079\\4&1",
                                {u"PCI\\VEN_1000&DEV_0079&SUBSYS_3C0A103C&REV_01", u"pci\\ven_1000&dev_0079&cc_0104",
                                 u"pci\\ven_1000&dev_0079"});
    devices::control::addDevice(u"ROOT\\ZOV0001\\0000", {u"ROOT\\ZOV0001"});
    devices::control::addDevice(u"ROOT\\ZOV0002\\0000", {u"ROOT\\ZOV0002"});
    // Added and then removed, so that a device the system once had can be told from one that is
    // present.
    devices::control::removeDevice(u"ROOT\\ZOV0002\\0000");
    CBaseComponent component;

    struct Case {
        const char *name;
        const char16_t *id;
        int present;
        int firstOnlyCount;
    };
    // A match may lie anywhere inside an identifier: "VEN_1000&DEV_0079" is found although the bus
    // name precedes it. The first device has three identifiers that contain it when case is
    // ignored, yet the count is 1. An empty text would be contained in everything, so it is
    // expected to match nothing, as is a null pointer.
    const Case cases[] = {
        {"listed in upper case, reported in lower", u"PCI\\VEN_1000&DEV_0079", 1, 1},
        {"listed in lower case", u"root\\zov0001", 1, 1},
        {"a device that was unplugged", u"ROOT\\ZOV0002", 0, 0},
        {"an identifier of no device", u"PCI\\VEN_ABCD", 0, 0},
        {"a later identifier, upper-cased", u"VEN_1000&DEV_0079", 1, 1},
        {"the empty identifier matches nothing", u"", 0, 0},
        {"no identifier", nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component.IsHardwarePresent(c.id), c.present);
    }
    // Asked in a second pass over the same table, on the same component, after the presence
    // questions.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component.CountPresentHardwareIds(c.id), c.firstOnlyCount);
    }
}

TEST(CBaseComponent, AnswersTheInstalledFilesVersion)
{
    struct Case {
        const char *name;
        bool stamped;
        std::uint32_t fileMS;
        std::uint32_t fileLS;
        int answer;
        std::string text;
    };
    const Case cases[] = {
        {"stamped 2.10.0.7", true, 0x0002000A, 0x00000007, 1, "2.10.0.7"},
        {"stamped with large parts", true, 0xFFFF0001, 0x00020003, 1, "65535.1.2.3"},
        {"no version block", false, 0, 0, 0, std::string(65, '#')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        scene.writeOnDriveC("Zov/zovfw.dll", "code");
        if (c.stamped)
            ASSERT_TRUE(version::control::stamp(u"C:\\Zov\\zovfw.dll", {c.fileMS, c.fileLS, 0, 0}, {}));
        // The key's name and its expected path together give C:\Zov\zovfw.dll, the file written
        // and stamped above.
        scene.write("zvpkg.xml", package("<sw_keys><sw_keys_and><sw_key name='zovfw.dll'><sw_key_expectedpath>"
                                         "C:\\Zov</sw_key_expectedpath></sw_key></sw_keys_and></sw_keys>"));
        CBaseComponent component;
        ASSERT_EQ(component.Init(), 1);
        int answer = -1;
        EXPECT_EQ(property(component, 3, 64, u"en", &answer), c.text);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(CBaseComponent, KnowsA64BitProcessorOfAnNtSystem)
{
    struct Case {
        const char *name;
        bool ntFamily;
        std::uint16_t architecture;
        bool withoutKernel;
        bool withoutNativeCall;
        int answer;
    };
    // The architecture counts only on a system of the NT family and when kernel32 can be loaded;
    // otherwise the answer is 0 even for x64. Without the native call the component goes by its
    // own process, so the last row expects the tests to be built for 64 bits.
    const Case cases[] = {
        {"x64", true, 9, false, false, 1},
        {"IA-64", true, 6, false, false, 1},
        {"x86 on x64", true, 10, false, false, 1},
        {"x86", true, 0, false, false, 0},
        {"not of the NT family", false, 9, false, false, 0},
        {"kernel32 does not load", true, 9, true, false, 0},
        {"without the native call this 64-bit process tells", true, 9, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        kernel::SystemProfile profile;
        profile.ntFamily = c.ntFamily;
        profile.nativeArchitecture = c.architecture;
        kernel::control::setSystemProfile(profile);
        if (c.withoutKernel)
            kernel::control::removeSystemModule(u"KERNEL32.DLL");
        if (c.withoutNativeCall)
            kernel::control::removeSystemFunction(u"kernel32.dll", "GetNativeSystemInfo");
        // Built after the profile is set and the module or function is removed, so the outcome
        // does not depend on whether the system is asked in the constructor or in the call.
        CBaseComponent component;
        EXPECT_EQ(component.GetProcessorArchitecture(), c.answer);
    }
}

} // namespace
