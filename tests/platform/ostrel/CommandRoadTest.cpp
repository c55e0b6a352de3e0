// The simulated devices as the storage library's own commands, facets and enumerators see them.

#include "OstrelTestSupport.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/SensePhysicalDriveCommand.h"
#include "commands/WriteCommandTraits.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ConcretePassThruDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/FlashSEPFirmware.h"
#include "transport/ReadChassisSerialNumber.h"
#include "transport/ReadEnclosureConfigurationDiagnosticPage.h"
#include "transport/ReadEnclosureSubcomponentVersions.h"
#include "transport/ReportPhysicalLunsType2.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/enumerators/HostBusAdapterIterator.h"
#include "transport/enumerators/RemoteArrayControllerIterator.h"

namespace {

using namespace OstrelTest;

// Copies the handles out of the iterator, so that tests can count and index them.
std::vector<void *> handlesOf(const OstrelHandleIterator &iterator)
{
    std::vector<void *> handles;
    for (void *handle : iterator)
        handles.push_back(handle);
    return handles;
}

// Both iterators are gone when this returns, so callers rely on the handle staying valid without
// them.
void *remoteController()
{
    HostBusAdapterIterator adapters;
    RemoteArrayControllerIterator remotes(handlesOf(adapters).at(0));
    return handlesOf(remotes).at(0);
}

// The SEP discovery's road: the SEP entries of the controller's physical-LUN report, each
// identified by its number through the controller.
std::map<uint16_t, std::string> sepRevisions(void *controller, ConcreteBMICDevice &bmic)
{
    // The report is read through the controller handle but the identify commands go through bmic,
    // so the caller must pass a facet of the same controller.
    ConcreteSCSIDevice scsi(controller);
    ReportPhysicalLunsType2 report;
    EXPECT_TRUE(report.execute(scsi));
    std::map<uint16_t, std::string> revisions;
    for (const LunEntry &entry : report) {
        // Type 6 marks a SEP. An entry with any of the low six bits of byte 3 set is skipped as
        // well.
        if (entry.deviceType() != 6 || (entry.bytes[3] & 0x3F) != 0)
            continue;
        // Rebuilds the device number from the address: with 2 in the low bits of byte 7 and 1 in
        // byte 6, it is (2 - 1) * 256 + 1 = 257.
        auto number = static_cast<uint16_t>(((entry.bytes[7] & 0x3F) - 1) * 256 + entry.bytes[6]);
        SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1> identify(number, 0);
        EXPECT_TRUE(identify.execute(bmic));
        revisions[number] = text(identify.payload()->sDriveFirmwareRevision, 8);
    }
    return revisions;
}

TEST(CommandRoad, EnumeratorsFindEveryControllerAdapterAndStorageSystem)
{
    loadTwoControllerFleet();
    ArrayControllerIterator controllers;
    std::vector<void *> handles = handlesOf(controllers);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_STREQ(controllers.getName(handles[0]).c_str(), "SIMACCID0");
    EXPECT_STREQ(controllers.getName(handles[1]).c_str(), "SIMACCID1");
    HostBusAdapterIterator adapters;
    ASSERT_EQ(handlesOf(adapters).size(), 1u);
    RemoteArrayControllerIterator remotes(handlesOf(adapters)[0]);
    std::vector<void *> boxes = handlesOf(remotes);
    ASSERT_EQ(boxes.size(), 1u);
    OSTREL_REMOTE_DEVICE_INFO box = remotes.getInfo(boxes[0]);
    EXPECT_EQ(text(box.productId, 16), "QEV2410s        ");
}

TEST(CommandRoad, SenseCommandsLearnTheFullLengthOfALargeControllersReplies)
{
    // Drive 150 and the limit of 200 are chosen to go beyond the 128 drives of the small
    // controllers used elsewhere in these tests.
    loadFleet(R"({"controllers": [{"maxLogicalDrives": 40, "maxPhysicalDrives": 200,
    "physicalDrives": [{"number": 3}, {"number": 150}],
    "logicalDrives": [{"number": 0, "drives": [150]}]}]})");
    void *controller = arrayControllers().at(0);
    ConcreteBMICDevice bmic(controller, 0, 40, 200);
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    ASSERT_TRUE(identify.execute(bmic));
    // One bit for each of 200 drives takes 25 bytes, and the reply grows by three times that: 512
    // + 75 = 587 bytes. The facet must remember this length for the command after the first
    // execute.
    EXPECT_EQ(bmic.getTransferSize(0x11), 512u + 3u * 25u);
    EXPECT_EQ(identify.payload().length(), 512u + 3u * 25u);
    // The map is laid over the reply and takes its size from the facet, so it is only right once
    // the command above has run.
    DrivePresentMap present(bmic, identify.payload());
    EXPECT_EQ(present.ByteLength(), 25u);
    EXPECT_TRUE(present.IsSet(3));
    EXPECT_TRUE(present.IsSet(150));
    EXPECT_EQ(present.Count(), 2u);

    // Logical-drive commands probe on such a controller too.
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(0, 0, 0);
    ASSERT_TRUE(config.execute(bmic));
    DriveAssignmentMap drives(bmic, config.payload());
    EXPECT_TRUE(drives.IsSet(150));
    EXPECT_EQ(drives.Count(), 1u);
    // The length learnt is kept per command code, 0x50 here and 0x11 above.
    EXPECT_EQ(bmic.getTransferSize(0x50), config.payload().length());
    EXPECT_GT(config.payload().length(), 512u);

    // A small controller's replies fit their records.
    loadFleet(R"({"controllers": [{"physicalDrives": [{"number": 3}]}]})");
    // A new facet is needed after loading a fleet, both for the new controller's handle and
    // because the old facet holds the lengths learnt from the large one.
    ConcreteBMICDevice fresh(arrayControllers().at(0), 0, 32, 128);
    SenseControllerCommand<SenseBusParametersTrait> noEnclosure(0, 0);
    // Fails because this controller has no enclosure to describe. The identify command that
    // follows on the same facet must still succeed.
    EXPECT_FALSE(noEnclosure.execute(fresh));
    SenseControllerCommand<IdentifyControllerTrait> again(0, 0);
    ASSERT_TRUE(again.execute(fresh));
    EXPECT_EQ(again.payload().length(), 512u);
    EXPECT_TRUE(DrivePresentMap(fresh, again.payload()).IsSet(3));
}

TEST(CommandRoad, IdentifyPhysicalDriveReachesSepsOfControllersAndStorageSystems)
{
    // No fleet is loaded here, so the test depends on the one in place at its start: SEPs 256 and
    // 257 on the first controller, and a storage system behind an adapter.
    void *controller = arrayControllers().at(0);
    ConcreteBMICDevice local(controller, 0, 32, 128);
    EXPECT_EQ(sepRevisions(controller, local), (std::map<uint16_t, std::string>{{256, "2.10"}, {257, "2.10"}}));

    // A storage system's facet has option byte 1: the command swaps the number into bits 0-7.
    ConcreteBMICDevice box(remoteController(), 1, 32, 128);
    SenseControllerCommand<SenseBusParametersTrait> bus(0, 0);
    ASSERT_TRUE(bus.execute(box));
    ASSERT_EQ(+bus.payload()->bSEPCount, 1);
    // The number is taken from the bus parameters and not fixed here, which is why the SEP count
    // is asserted first.
    uint16_t number = bus.payload()->wSEPDeviceNumbers[0];
    SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1> identify(number, 0);
    ASSERT_TRUE(identify.execute(box));
    EXPECT_EQ(+identify.payload()->bDeviceType, 6);
    EXPECT_EQ(text(identify.payload()->sDriveFirmwareRevision, 8), "3.00");
}

TEST(CommandRoad, TheSampleImageFlashesThroughTheSepDownloadCommand)
{
    void *controller = arrayControllers().at(0);
    ConcreteBMICDevice bmic(controller, 0, 32, 128);
    std::vector<uint8_t> image = sampleImage();
    ASSERT_FALSE(image.empty());
    OSTREL_PASSTHRU_TARGET target{controller, {}};
    std::array<uint8_t, 8> address = lunAddress(257);
    // The pass-through device is built from this target, so the address must be filled in before
    // that.
    std::copy(address.begin(), address.end(), target.address);
    ConcretePassThruDevice sep(target);

    // The steps follow a real update: pause background activity, download, activate, rescan,
    // resume. Each is asserted, because a later step means nothing if an earlier one failed.
    NoTransferControllerCommand<PauseBackgroundActivityTrait> pause(1, 0);
    ASSERT_TRUE(pause.execute(bmic));
    FlashSEPFirmware download(FlashSEPFirmware::Selector::ModeESRecordBlocks, image.data(),
                              static_cast<uint32_t>(image.size()), 4096);
    ASSERT_TRUE(download.execute(sep));
    // Activation is a command of its own and carries no image, hence the null pointer and the size
    // 0.
    FlashSEPFirmware reset(FlashSEPFirmware::Selector::Activation, nullptr, 0, 4096);
    ASSERT_TRUE(reset.execute(sep));
    // Activating the firmware does not end the pause; only the resume command below does.
    EXPECT_TRUE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    ConcreteSCSIDevice scsi(controller);
    ASSERT_TRUE(scsi.rescan());
    NoTransferControllerCommand<ResumeBackgroundActivityTrait> resume(1, 0);
    ASSERT_TRUE(resume.execute(bmic));

    // Only the SEP that was addressed changes: 257 goes from 2.10 to 2.14 while 256 keeps 2.10.
    EXPECT_EQ(sepRevisions(controller, bmic), (std::map<uint16_t, std::string>{{256, "2.10"}, {257, "2.14"}}));
    std::vector<unsigned char> page(ReadEnclosureConfigurationDiagnosticPage::kReplyLength);
    ReadEnclosureConfigurationDiagnosticPage configuration(page.data());
    ASSERT_TRUE(configuration.execute(sep));
    // The SEP's own page must agree with what the controller reported for it just above.
    EXPECT_STREQ(configuration.getSEPVersion().c_str(), "2.14");
    OstrelSim::ControllerState state = *OstrelSim::controllerState("ctl0");
    EXPECT_FALSE(state.backgroundActivityPaused);
    EXPECT_EQ(state.rescans, 1u);

    // A binary product takes chunks at their offsets; a bad image fails the activation with the
    // reason where the download's failure information is kept.
    loadFleet(R"({"controllers": [{"seps": [{"number": 256, "productId": "Z9400", "firmwareRevision": "0.90"}]}]})");
    // Loading the fleet replaced the controller, so the handle and the address are both set again
    // before a new device is made from them.
    target.handle = arrayControllers().at(0);
    address = lunAddress(256);
    std::copy(address.begin(), address.end(), target.address);
    ConcretePassThruDevice binary(target);
    std::vector<uint8_t> corrupt = OstrelSim::firmwareImage("0.95", OstrelSim::ImageFormat::Binary, 9000);
    // Flips every bit of one byte and leaves the length at 9000, so the damage is in the content
    // alone.
    corrupt[10] ^= 0xFF;
    FlashSEPFirmware chunks(FlashSEPFirmware::Selector::ModeEChunksAtOffsets, corrupt.data(),
                            static_cast<uint32_t>(corrupt.size()), 4096);
    // The download of the damaged image is accepted; the refusal comes only at the activation.
    ASSERT_TRUE(chunks.execute(binary));
    FlashSEPFirmware refused(FlashSEPFirmware::Selector::Activation, nullptr, 0, 4096);
    EXPECT_FALSE(refused.execute(binary));
    EXPECT_EQ(refused.getFailureInformation(), 4u);
    // A refused activation leaves the running revision as it was.
    EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->firmwareRevision, "0.90");
}

TEST(CommandRoad, TheChassisSerialNumberComesThroughTheWrapper)
{
    ConcreteC5PassThroughDevice enclosure(remoteController(), 0);
    std::vector<unsigned char> block(ReadChassisSerialNumber::kBlockLength);
    ReadChassisSerialNumber read(block.data());
    ASSERT_TRUE(read.execute(enclosure));
    // The serial number starts at byte 2 of the block, after two bytes that are not part of it.
    EXPECT_EQ(text(reinterpret_cast<const char *>(block.data()) + 2, 30), "SIMBOXENC01");
}

TEST(CommandRoad, SubcomponentVersionsFormatAsTheDiscoveryPublishesThem)
{
    void *controller = arrayControllers().at(0);
    OSTREL_PASSTHRU_TARGET target{controller, {}};
    std::array<uint8_t, 8> address = lunAddress(256);
    std::copy(address.begin(), address.end(), target.address);
    ConcretePassThruDevice sep(target);
    std::vector<unsigned char> reply(164);
    ReadEnclosureSubcomponentVersions versions(reply.data());
    ASSERT_TRUE(versions.execute(sep));
    // Formatting is a step between the command and getVersion: it works on the reply that execute
    // has just filled.
    versions.formatVersions();
    EXPECT_STREQ(versions.getVersion(0).c_str(), "(1) 2.10");
    EXPECT_STREQ(versions.getVersion(1).c_str(), "(1) 1.04");
    // Index 6 repeats the version of index 0, 2.10, which is also the revision that identify
    // reports for SEP 256 above.
    EXPECT_STREQ(versions.getVersion(6).c_str(), "(1) 2.10");
}

} // namespace
