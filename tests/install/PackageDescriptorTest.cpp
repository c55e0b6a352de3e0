/*
 * These tests write small package and install descriptions into a scene, let the base component
 * read them, and compare the fields it stored. A subclass opens the protected fields, converting
 * texts to byte strings that compare and print easily. The usual order is scene, files, system
 * profile or environment where needed, then a component that parses a file by its relative name. A
 * component accepts one package description only, so the table tests build a new one for each
 * case.
 */
#include "install/CBaseComponent.h"

#include "InstallScene.h"
#include "platform/kernel/SystemControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using installtest::InstallScene;
using installtest::narrow;
using installtest::package;
using installtest::wide;

namespace {

// The base component with its descriptor fields in view.
class InspectedComponent : public CBaseComponent {
public:
    std::string packageFileName() const { return narrow(m_packageFileName); }
    std::string expectedPath() const { return narrow(m_expectedPath); }
    int silent() const { return m_silentCapable; }
    int reboot() const { return m_rebootRequired; }
    std::uint32_t diskSpace() const { return m_requiredDiskSpaceKb; }
    std::vector<std::string> hardwareIds() const { return texts(m_hardwareIds); }
    std::vector<std::string> scsiIds() const { return texts(m_scsiIds); }
    // This hands out a reference into the component, so the component must outlive what the caller
    // keeps of it.
    const std::vector<install::SupportedSystem> &systems() const { return m_supportedSystems; }
    std::string infPath() const { return narrow(m_infPath); }
    std::string infSection() const { return narrow(m_infSection); }
    std::string serviceName() const { return narrow(m_serviceName); }
    int installType() const { return m_installType; }
    std::string postCommand() const { return narrow(m_postInstallCommand); }
    std::string postFolder() const { return narrow(m_postInstallFolder); }

private:
    // Keeps order, duplicates and empty texts as they are, since the tests check for each of them.
    static std::vector<std::string> texts(const std::vector<CStr> &list)
    {
        std::vector<std::string> result;
        for (const CStr &text : list)
            result.push_back(narrow(text));
        return result;
    }
};

// Uses a component of its own and turns an answer other than 1 into the word none, so that found
// and not found can stand in one column of the table. The buffer starts zeroed and its size is
// passed in units, not bytes.
std::string findPackage()
{
    CBaseComponent component;
    char16_t name[260] = {};
    if (component.FindPackageFile(name, 260) != 1)
        return "none";
    return narrow(name);
}

// A candidate needs a name that starts with zv and ends in .xml, in either letter case, and
// content that parses with the package element as its root. Candidates are tried in name order,
// and one that fails is passed over instead of ending the search.
TEST(PackageDescriptor, IsTheFirstZvFileInNameOrderWithAPackageElement)
{
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string found;
    };
    const std::string good = package("");
    const Case cases[] = {
        {"the second when the first has another element", {{"zva.xml", "<other/>"}, {"zvb.xml", good}}, "zvb.xml"},
        {"a file that is not well-formed is skipped", {{"zv1.xml", "<zov_package>"}, {"zv2.xml", good}}, "zv2.xml"},
        {"name order decides", {{"zvz.xml", good}, {"zvm.xml", good}}, "zvm.xml"},
        {"matched without regard to case", {{"ZVPKG.XML", good}}, "ZVPKG.XML"},
        {"other names are not descriptors", {{"pkg.xml", good}, {"zv.txt", good}}, "none"},
        {"no files", {}, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is made inside the loop so that a case sees only its own files. The last case
        // writes none and must find none, which a file left from an earlier case would spoil.
        InstallScene scene;
        for (const auto &[name, content] : c.files)
            scene.write(name, content);
        EXPECT_EQ(findPackage(), c.found);
    }
}

TEST(PackageDescriptor, ReadsNamesFlagsAndSpace)
{
    struct Case {
        const char *name;
        std::string inside;
        std::string packageName;
        int silent;
        int reboot;
        std::uint32_t diskSpace;
    };
    const std::string caps = "<installation><install>";
    const std::string capsEnd = "</install></installation>";
    // The silent flag starts at 1 and only the value no clears it here; the reboot flag starts at
    // 0 and yes sets it. A package name of 200 letters is cut to 127. A disk size too large for 32
    // bits stops at the largest value instead of wrapping: 99999999999 becomes 0xFFFFFFFF, which
    // is 4294967295.
    const Case cases[] = {
        {"extension removed", "<filename>pkg01234.exe</filename>", "pkg01234", 1, 0, 0},
        {"a short name stays whole", "<filename>a.b</filename>", "a.b", 1, 0, 0},
        {"a long name is cut", "<filename>" + std::string(200, 'n') + ".exe</filename>", std::string(127, 'n'), 1, 0,
         0},
        {"silent without its attribute stays 1", caps + "<install_caps/>" + capsEnd, "", 1, 0, 0},
        {"silent YES", caps + "<install_caps silent='YES'/>" + capsEnd, "", 1, 0, 0},
        {"silent no", caps + "<install_caps silent='no'/>" + capsEnd, "", 0, 0, 0},
        {"reboot yes", caps + "<reboot_required value='Yes'/>" + capsEnd, "", 1, 1, 0},
        {"disk space", "<prerequisites><required_diskspace size_kb='2048'/></prerequisites>", "", 1, 0, 2048},
        {"disk space past 32 bits", "<prerequisites><required_diskspace size_kb='99999999999'/></prerequisites>", "", 1,
         0, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        scene.write("zvpkg.xml", package(c.inside));
        InspectedComponent component;
        // The fields mean nothing after a failed read, so this asserts instead of expecting. A
        // failure here leaves the whole test, and the remaining cases do not run.
        ASSERT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 0);
        EXPECT_EQ(component.packageFileName(), c.packageName);
        EXPECT_EQ(component.silent(), c.silent);
        EXPECT_EQ(component.reboot(), c.reboot);
        EXPECT_EQ(component.diskSpace(), c.diskSpace);
    }
}

// Each group yields at most one identifier, taken from its first device, and the device type
// decides both how it is formed and which list receives it. Types and data names match without
// regard to case.
TEST(PackageDescriptor, FormsHardwareIdentifiersFromTheFirstDeviceOfEachGroup)
{
    auto data = [](const char *name, const char *text) {
        return std::string("<supported_device_data name='") + name + "'>" + text + "</supported_device_data>";
    };
    // Builds a group with a single device; the case that needs two devices in one group spells out
    // its elements itself.
    auto group = [](const std::string &type, const std::string &children) {
        return "<supported_devices_and><supported_device type='" + type + "'>" + children +
               "</supported_device></supported_devices_and>";
    };
    struct Case {
        const char *name;
        std::string groups;
        std::vector<std::string> hardware;
        std::vector<std::string> scsi;
    };
    // The pci data may come in any order, because each is found by name: subdev 5678 stands first
    // in the text, yet ends up after the vendor and device. A vendor alone gives too few
    // characters for a form, and the resulting empty identifier is still added to the list. For
    // eisa only the first datum is looked at, so an id in second place adds nothing.
    const Case cases[] = {
        {"pci with subsystem",
         group("pci", data("subdev", "5678") + data("VEN", "ABCD") + data("dev", "1234") + data("subven", "ABCD")),
         {"PCI\\VEN_ABCD&DEV_1234&SUBSYS_5678ABCD"},
         {}},
        {"pci vendor and device",
         group("PCI", data("ven", "ABCD") + data("dev", "1234")),
         {"PCI\\VEN_ABCD&DEV_1234"},
         {}},
        {"pci vendor only gives the empty identifier", group("pci", data("ven", "ABCD")), {""}, {}},
        {"eisa", group("eisa", data("id", "ABC0001")), {"*ABC0001"}, {}},
        {"pnp unchanged", group("pnp", data("ID", "ROOT\\ZOV0001")), {"ROOT\\ZOV0001"}, {}},
        {"scsi to its own list", group("scsi", data("id", "ZOV DISK")), {}, {"ZOV DISK"}},
        {"eisa whose first datum is not the id", group("eisa", data("other", "x") + data("id", "ABC0001")), {}, {}},
        {"unknown type", group("usb", data("id", "x")), {}, {}},
        {"duplicates stay", group("pnp", data("id", "A")) + group("pnp", data("id", "A")), {"A", "A"}, {}},
        {"only the first device of a group",
         "<supported_devices_and><supported_device type='pnp'>" + data("id", "FIRST") +
             "</supported_device><supported_device type='pnp'>" + data("id", "SECOND") +
             "</supported_device></supported_devices_and>",
         {"FIRST"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        scene.write("zvpkg.xml",
                    package("<prerequisites><supported_devices>" + c.groups + "</supported_devices></prerequisites>"));
        InspectedComponent component;
        ASSERT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 0);
        EXPECT_EQ(component.hardwareIds(), c.hardware);
        EXPECT_EQ(component.scsiIds(), c.scsi);
    }
}

// Three entries cover a full description, one without attributes and one with values that are too
// long or not numeric. The bare entry stands second in the document but last in the result.
TEST(PackageDescriptor, ReadsSupportedSystemsInDocumentOrder)
{
    InstallScene scene;
    scene.write("zvpkg.xml", package("<prerequisites><supported_operating_systems>"
                                     "<supported_operating_system platform='nt' major='5' minor='2' sr='2' "
                                     "edition='DcCore'/>"
                                     "<supported_operating_system/>"
                                     "<supported_operating_system platform='" +
                                     std::string(80, 'p') +
                                     "' major='x'/>"
                                     "</supported_operating_systems></prerequisites>"));
    InspectedComponent component;
    ASSERT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 0);
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(component.systems().size(), 3u);
    // In the reader's chain order: the first, then the later ones from the last.
    const install::SupportedSystem &first = component.systems()[0];
    EXPECT_EQ(narrow(first.platform), "nt");
    EXPECT_EQ(first.major, 5);
    EXPECT_EQ(first.minor, 2);
    EXPECT_EQ(first.minimumServicePack, 2);
    EXPECT_EQ(first.editionMask, 0x040A);
    // This is the third element of the document. Its platform of 80 letters is cut to 63. A major
    // that is present but not a number reads as 0, while the absent minor stays at -1, so the two
    // conditions can be told apart.
    const install::SupportedSystem &cut = component.systems()[1];
    EXPECT_EQ(narrow(cut.platform), std::string(63, 'p'));
    EXPECT_EQ(cut.major, 0);
    EXPECT_EQ(cut.minor, -1);
    const install::SupportedSystem &bare = component.systems()[2];
    EXPECT_EQ(narrow(bare.platform), "");
    EXPECT_EQ(bare.major, -1);
    EXPECT_EQ(bare.minimumServicePack, -1);
    // A missing edition gives the same mask as a null one in editionMask, with every bit set.
    EXPECT_EQ(bare.editionMask, 0xFFFF);
}

// Each key gives a candidate path made of its folder and file name. The first candidate found on
// disk is taken; when none is there, the first in document order stands.
TEST(PackageDescriptor, TakesTheFirstSoftwareKeyPathThatExistsElseTheFirst)
{
    auto key = [](const std::string &name, const std::string &folder) {
        // An empty name leaves the attribute out altogether, which is what the case about keeping
        // the previous name needs.
        const std::string nameAttribute = name.empty() ? "" : " name='" + name + "'";
        return "<sw_keys_and><sw_key" + nameAttribute + "><sw_key_expectedpath>" + folder +
               "</sw_key_expectedpath></sw_key></sw_keys_and>";
    };
    struct Case {
        const char *name;
        std::string keys;
        bool installed; // C:\Two\b.dll exists
        std::string expected;
    };
    const Case cases[] = {
        {"none exists: the first candidate", key("a.dll", "C:\\One") + key("b.dll", "C:\\Two\\"), false,
         "C:\\One\\a.dll"},
        {"the existing one wins", key("a.dll", "C:\\One") + key("b.dll", "C:\\Two\\"), true, "C:\\Two\\b.dll"},
        {"a key without a name keeps the previous name", key("b.dll", "C:\\One") + key("", "C:\\Two"), true,
         "C:\\Two\\b.dll"},
        {"variables expand, with the system's default", key("b.dll", "%SystemDrive%\\Two"), false, "C:\\Two\\b.dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        if (c.installed)
            scene.writeOnDriveC("Two/b.dll", "x");
        // The environment belongs to the whole process, and a value set outside would replace the
        // default drive C: that the last case expects.
        unsetenv("SystemDrive");
        scene.write("zvpkg.xml", package("<sw_keys>" + c.keys + "</sw_keys>"));
        InspectedComponent component;
        ASSERT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 0);
        EXPECT_EQ(component.expectedPath(), c.expected);
    }
}

// A null name answers 4, a file that cannot be opened 3, and text that does not parse 5. A second
// read by a component that has already succeeded answers 1, even for the same good file.
TEST(PackageDescriptor, IsReadOnceAndAnswersTheReadersCodes)
{
    InstallScene scene;
    scene.write("zvpkg.xml", package(""));
    scene.write("zvbad.xml", "<zov_package>");
    struct Case {
        const char *name;
        const char16_t *file;
        int code;
    };
    const Case cases[] = {
        {"no name", nullptr, 4},
        {"missing", u"zvnone.xml", 3},
        {"not well-formed", u"zvbad.xml", 5},
        {"good", u"zvpkg.xml", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new component for each case keeps the answer 1 for a repeated read out of this table.
        CBaseComponent component;
        EXPECT_EQ(component.ParsePackageFile(c.file), c.code);
    }
    CBaseComponent component;
    ASSERT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 0);
    EXPECT_EQ(component.ParsePackageFile(u"zvpkg.xml"), 1);
}

// Package text that is not well-formed (an unpaired surrogate in UTF-16, an encoded surrogate in
// UTF-8) makes a descriptor that is not well-formed, and a file name with an unpaired surrogate
// names no file: the read fails with its code, and the process goes on.
TEST(PackageDescriptor, TextThatIsNotWellFormedFailsTheRead)
{
    InstallScene scene;
    // The file starts with the byte order mark of little-endian UTF-16, so the loop below writes
    // the low byte of each unit first: the opening bracket 0x003C becomes 3C 00, and the surrogate
    // 0xD800 becomes 00 D8.
    std::string utf16 = "\xFF\xFE";
    // The surrogate is joined on as a string of one unit, because a universal character name in a
    // literal may not name a surrogate.
    for (const char16_t unit : u"<zov_package><filename>zv" + std::u16string(1, char16_t(0xD800)) +
                                   u".exe</filename></zov_package>") {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    scene.write("zvwide.xml", utf16);
    // The three bytes ED A0 80 are what U+D800 would be in UTF-8, a form that UTF-8 forbids.
    scene.write("zvnarrow.xml", package("<filename>zv\xED\xA0\x80.exe</filename>"));
    struct Case {
        const char *name;
        std::u16string file;
        int code;
    };
    // The first two files exist and fail in the parser, hence 5. The third name cannot match a
    // file, so it answers 3 like a missing one, although its extension and prefix are in order.
    const Case cases[] = {
        {"UTF-16 with a lone surrogate", u"zvwide.xml", 5},
        {"UTF-8 with an encoded surrogate", u"zvnarrow.xml", 5},
        {"a file name with a lone surrogate", u"zv" + std::u16string(1, char16_t(0xD800)) + u".xml", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CBaseComponent component;
        EXPECT_EQ(component.ParsePackageFile(c.file.c_str()), c.code);
    }
}

// An entry made for the running major version goes before the general one, and the general one
// serves where no such entry exists. The two entries differ in file name and type, so each check
// shows which was read: legacy is stored as 1, and Pnp as 2 whatever its letter case.
TEST(InstallFile, ChoosesTheInfEntryByTheSystemsMajorVersion)
{
    const std::string file = "<zov_install><inf_information>"
                             "<inf_file_nt5 filename='nt5.inf' type='legacy'/>"
                             "<inf_file filename='any.inf' type='Pnp' section='S' service_name='Svc'/>"
                             "</inf_information>"
                             "<ShellExecute><ShellExecute_Info file='%SystemRoot%\\run.exe' DefaultDir='%TEMPDIR%'/>"
                             "</ShellExecute></zov_install>";
    struct Case {
        const char *name;
        std::uint32_t major;
        std::string inf;
        int type;
    };
    const Case cases[] = {
        {"major 6 ignores nt5", 6, "any.inf", 2},
        {"major 5 takes nt5", 5, "nt5.inf", 1},
        {"major 4 without nt4 takes the general entry", 4, "any.inf", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        // The profile must be set before the parse, since the choice of entry is made while the
        // file is read.
        kernel::SystemProfile profile;
        profile.majorVersion = c.major;
        kernel::control::setSystemProfile(profile);
        // With both variables unset, SystemRoot falls back to C:\Windows, while TEMPDIR has no
        // default and stays in the text as written.
        unsetenv("SystemRoot");
        unsetenv("TEMPDIR");
        scene.write("install.xml", file);
        InspectedComponent component;
        ASSERT_EQ(component.ParseInstallFile(u"install.xml"), 0);
        EXPECT_EQ(component.infPath(), c.inf);
        EXPECT_EQ(component.installType(), c.type);
        EXPECT_EQ(component.postCommand(), "C:\\Windows\\run.exe");
        EXPECT_EQ(component.postFolder(), "%TEMPDIR%");
    }
}

// An unknown type leaves the install type at -1, and an absent section stays empty. The command of
// 300 letters is cut to 259, which leaves room for a terminator in 260 units.
TEST(InstallFile, LeavesDefaultsForAnUnknownTypeAndAnswersLoadCodes)
{
    InstallScene scene;
    scene.write("install.xml", "<zov_install><inf_information><inf_file filename='x.inf' type='other'/>"
                               "</inf_information><ShellExecute><ShellExecute_Info file='" +
                                   std::string(300, 'c') + "'/></ShellExecute></zov_install>");
    InspectedComponent component;
    ASSERT_EQ(component.ParseInstallFile(u"install.xml"), 0);
    EXPECT_EQ(component.installType(), -1);
    EXPECT_EQ(component.infSection(), "");
    EXPECT_EQ(component.postCommand(), std::string(259, 'c'));
    // The same component is used again after a successful read. Unlike ParsePackageFile,
    // ParseInstallFile does not answer 1 to that but reports on the new name.
    EXPECT_EQ(component.ParseInstallFile(nullptr), 4);
    EXPECT_EQ(component.ParseInstallFile(u"missing.xml"), 3);
}

} // namespace
