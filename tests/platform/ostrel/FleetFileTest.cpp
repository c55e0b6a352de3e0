/*
 * Checks how a fleet description in JSON is accepted or refused when it replaces the simulated
 * devices. Each test hands text or a path to the loader, then looks at the returned result and at
 * the controllers and host bus adapters that are listed afterwards. A refusal must leave the fleet
 * in force untouched, and its message must begin with the path of the file. The fleet is state
 * shared by the whole process, so the counts expected here hold only while the default fleet, with
 * one controller and one adapter, is in force when a test starts.
 */
#include "OstrelTestSupport.h"

namespace {

using namespace OstrelTest;

TEST(FleetFiles, BadFilesAreRefusedWithTheFileAndTheProblemNamed)
{
    // One refused document: a name for the failure trace, the JSON text, and the part of the
    // message that has to name the place and the problem.
    struct Case {
        const char *name;
        const char *json;
        // Places are written as a path from the root with indices from 0, so the second entry of a
        // list appears as [1].
        const char *problem;
    };
    // Each text breaks one rule, so the expected problem cannot be hidden by another. Limits that
    // are derived: the unfinished text has 17 characters, so the parser stops at column 18. An
    // unnamed controller at index 1 gets the name ctl1, which the first one already took. A SEP
    // number keeps its high part plus one in six bits of the LUN address: 16127 / 256 + 1 is 63,
    // which fits, while 16128 gives 64. One path leaves only index 0 for the active path, hence
    // the range from 0 to 0.
    const Case cases[] = {
        {"not JSON", R"({"controllers": [)", "not JSON: parse error at line 1, column 18"},
        {"not an object", R"([1, 2])", "expected an object"},
        {"misspelt key", R"({"controlers": []})", "controlers: unknown key"},
        {"misspelt nested key", R"({"controllers": [{"logicalDrives": [{"number": 0, "lable": "x"}]}]})",
         "controllers[0].logicalDrives[0].lable: unknown key"},
        {"list that is no list", R"({"controllers": {}})", "controllers: expected an array"},
        {"number too large for a double", R"({"controllers": [{"slot": 3e666}]})", "number overflow parsing '3e666'"},
        {"number out of range", R"({"controllers": [{"pci": {"bus": 256, "device": 0, "function": 0}}]})",
         "controllers[0].pci.bus: expected an integer from 0 to 255"},
        {"negative number", R"({"controllers": [{"physicalDrives": [{"number": -1}]}]})",
         "controllers[0].physicalDrives[0].number: expected an integer from 0 to 4294967295"},
        {"missing member", R"({"controllers": [{"pci": {"bus": 1, "device": 0}}]})",
         "controllers[0].pci.function: missing"},
        {"text where a number belongs", R"({"controllers": [{"slot": "3"}]})",
         "controllers[0].slot: expected an integer from 0 to 65535"},
        {"unknown board", R"({"controllers": [{"board": "NOSUCH"}]})", "controllers[0].board: unknown board code name"},
        {"board given twice", R"({"controllers": [{"board": "VEXMOR", "boardId": 5}]})",
         "controllers[0].boardId: a device has a board code name or a board id, not both"},
        {"two locations", R"({"controllers": [{"slot": 1, "cellLocation": {}}]})",
         "controllers[0].cellLocation: a device has a slot or a cell location, not both"},
        {"unknown bus", R"({"hostBusAdapters": [{"bus": "USB"}]})",
         "hostBusAdapters[0].bus: expected ISA, EISA, PCI, SCSI or FIBRE"},
        {"short world wide name", R"({"hostBusAdapters": [{"wwnNode": "5001438002"}]})",
         "hostBusAdapters[0].wwnNode: expected 16 hexadecimal digits"},
        {"world wide name not hexadecimal", R"({"hostBusAdapters": [{"wwnPort": "50014380029A1B2G"}]})",
         "hostBusAdapters[0].wwnPort: expected 16 hexadecimal digits"},
        {"label too long",
         R"({"controllers": [{"logicalDrives": [{"number": 0, "label": "ABCDEFGHIJKLMNOPQRSTUVWXY"}]}]})",
         "controllers[0].logicalDrives[0].label: longer than 23 characters"},
        {"version too long", R"({"libraryVersion": "0123456789012345678901234567890123"})",
         "libraryVersion: longer than 31 characters"},
        {"name taken", R"({"controllers": [{"name": "a"}], "hostBusAdapters": [{"name": "a"}]})",
         "hostBusAdapters[0].name: device name a is taken"},
        {"default name taken", R"({"controllers": [{"name": "ctl1"}, {}]})",
         "controllers[1]: device name ctl1 is taken"},
        {"address taken",
         R"({"controllers": [{"targets": [{"kind": "sep", "address": "0000000000000141"},
                                        {"kind": "expander", "address": "0000000000000141"}]}]})",
         "controllers[0].targets[1].address: address taken by another target"},
        {"unknown target kind", R"({"controllers": [{"targets": [{"kind": "fan", "address": "0000000000000141"}]}]})",
         "controllers[0].targets[0].kind: expected sep, expander, controller or disk"},
        {"unknown protocol", R"({"otherControllers": [{"drives": [{"protocol": "NVMe"}]}]})",
         "otherControllers[0].drives[0].protocol: expected SAS, SATA or a number"},
        {"device number taken",
         R"({"controllers": [{"targets": [{"kind": "sep", "address": "0000000000000141"},
                                        {"kind": "disk", "address": "0000000000000181"}]}]})",
         "controllers[0].targets[1].address: number taken by another device"},
        {"target with an address and a number",
         R"({"controllers": [{"targets": [{"kind": "sep", "number": 1, "address": "0000000000000141"}]}]})",
         "controllers[0].targets[0]: a target has an address or a number, one of them"},
        {"SEP number without room in a LUN address", R"({"controllers": [{"seps": [{"number": 16128}]}]})",
         "controllers[0].seps[0].number: expected an integer from 0 to 16127"},
        {"SEP without a number", R"({"controllers": [{"enclosures": [{"seps": [{}]}]}]})",
         "controllers[0].enclosures[0].seps[0].number: missing"},
        {"enclosure position taken",
         R"({"hostBusAdapters": [{"remoteDevices": [{"enclosures": [{"boxIndex": 1}, {"boxIndex": 1}]}]}]})",
         "hostBusAdapters[0].remoteDevices[0].enclosures[1]: position taken by another enclosure"},
        {"active path without paths", R"({"controllers": [{"enclosures": [{"activePath": 0}]}]})",
         "controllers[0].enclosures[0].activePath: a device without paths has no active path"},
        {"path after the reset beyond the paths",
         R"({"controllers": [{"seps": [{"number": 1, "paths": [{"port": "1E"}], "activePathAfterReset": 1}]}]})",
         "controllers[0].seps[0].activePathAfterReset: expected an integer from 0 to 0"},
        {"unknown image format", R"({"controllers": [{"seps": [{"number": 1, "imageFormat": "hex"}]}]})",
         "controllers[0].seps[0].imageFormat: expected binary or srecord"},
        {"controller firmware longer than its field", R"({"controllers": [{"firmwareRevision": "2.500"}]})",
         "controllers[0].firmwareRevision: longer than 4 characters"},
        {"logical drive number taken", R"({"controllers": [{"logicalDrives": [{"number": 3}, {"number": 3}]}]})",
         "controllers[0].logicalDrives[1].number: logical drive number taken by another drive"},
        {"host named twice",
         R"({"hostBusAdapters": [{"remoteDevices": [{"hostAccess": {"acl": [{"identifier": "5001438000000B0B",
            "accessId": "HOST"}]}}]}]})",
         "hostBusAdapters[0].remoteDevices[0].hostAccess.acl[0]: needs exactly one of identifier and accessId"},
        {"logged in to a third target",
         R"({"hostBusAdapters": [{"remoteDevices": [{"hostAccess": {"loggedIn": [{"target": 2, "accessId": "H"}]}}]}]})",
         "hostBusAdapters[0].remoteDevices[0].hostAccess.loggedIn[0].target: expected an integer from 0 to 1"},
        {"logical drive beyond a LUN descriptor",
         R"({"hostBusAdapters": [{"remoteDevices": [{"hostAccess": {"acl": [{"accessId": "H",
            "logicalDrives": [16384]}]}}]}]})",
         "hostBusAdapters[0].remoteDevices[0].hostAccess.acl[0].logicalDrives[0]: expected an integer from 0 to 16383"},
        {"host attributes of a text identifier",
         R"({"hostBusAdapters": [{"remoteDevices": [{"hostAccess": {"hostAttributes": [{"accessId": "H"}]}}]}]})",
         "hostBusAdapters[0].remoteDevices[0].hostAccess.hostAttributes[0].accessId: unknown key"},
    };
    // The cases run on one fleet without a reset between them, so a case that changed the fleet
    // would also disturb the ones after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FleetFile file(c.json);
        OstrelSim::LoadResult result = OstrelSim::loadFleet(file.path());
        EXPECT_FALSE(result.ok);
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // test for a prefix and not for the path occurring somewhere.
        EXPECT_EQ(result.message.rfind(file.path() + ": ", 0), 0u) << result.message;
        // Only a part of the message is compared, because the parser's own wording may stand
        // around the problem.
        EXPECT_NE(result.message.find(c.problem), std::string::npos) << result.message;
        // Nothing of a refused file is used: the default fleet still answers.
        EXPECT_EQ(arrayControllers().size(), 1u);
        // A file that lists only controllers yields a fleet without adapters, so this count
        // reveals a partly applied file even where the controller count would still be 1.
        EXPECT_EQ(hostBusAdapters().size(), 1u);
    }
}

// A path that cannot be opened gives a result with a message, in the same form as a refused
// document: the path, a colon and the reason.
TEST(FleetFiles, MissingFileIsRefused)
{
    // Nothing creates this name in the test folder. The message must repeat the path exactly as it
    // was passed, so the same string serves for both.
    std::string path = testing::TempDir() + "/no-such-fleet.json";
    OstrelSim::LoadResult result = OstrelSim::loadFleet(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, path + ": cannot be read: No such file or directory");
}

// An access id acts like a password, so a refusal may give its place and its limit but not its
// value.
TEST(FleetFiles, RefusalNeverRepeatsAnAccessId)
{
    // The id has 19 characters against a limit of 16, which makes the id itself the cause of the
    // refusal.
    FleetFile file(R"({"controllers": [{"accessId": "SECRET-ACCESS-ID-17"}]})");
    OstrelSim::LoadResult result = OstrelSim::loadFleet(file.path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("controllers[0].accessId: longer than 16 characters"), std::string::npos);
    // Searching for the first word alone also catches a message that repeats a shortened copy of
    // the id.
    EXPECT_EQ(result.message.find("SECRET"), std::string::npos);
}

// Loading replaces the whole fleet instead of adding to it, and the default can be restored
// without a file.
TEST(FleetFiles, DefaultFleetComesBackAfterAnotherWasLoaded)
{
    // This helper takes the JSON text itself, unlike the loader in OstrelSim, which takes a path.
    loadFleet(R"({"controllers": [{"name": "only"}]})");
    EXPECT_EQ(arrayControllers().size(), 1u);
    // Both fleets have one controller, so the adapter count is what tells them apart: 0 here, 1
    // after the default is back.
    EXPECT_TRUE(hostBusAdapters().empty());
    OstrelSim::useDefaultFleet();
    EXPECT_EQ(arrayControllers().size(), 1u);
    EXPECT_EQ(hostBusAdapters().size(), 1u);
}

} // namespace
