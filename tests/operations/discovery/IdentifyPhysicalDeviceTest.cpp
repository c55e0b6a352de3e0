/*
 * Checks which drive index an IDENTIFY PHYSICAL DRIVE request carries and what the caller gets
 * back when it fails. The fixture opens a controller of the simulator, gives it identify flags
 * with or without the SAS features and hangs it below a root. Tests then call the function
 * directly and rebuild the index from the simulator's request log, so they check what was sent and
 * not what was computed.
 */
#include "core/UniqueIdTag.h"
#include "core/Vocabulary.h"
#include "operations/discovery/SchemaHooks.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/ArrayController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/ModRoot.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A controller of the simulated library's default fleet, with or without the SAS features, and
// one of its drives.
class IdentifyPhysicalDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that each test meets the default fleet without faults or log
        // entries left by another.
        OstrelSim::reset();
        Operations::InstallSchemaHooks();
    }

    // Opens the first controller the library enumerates and wraps its handle in a schema device.
    // The flags are set by hand through SetIdentifyFlags, so one simulated controller can serve
    // both variants. The returned device is also a child of root_, which the feature lookup needs.
    Core::DevicePtr controller(bool sasFeatures)
    {
        void *collection = nullptr;
        EXPECT_EQ(OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0), OSTREL_STATUS_SUCCESS);
        OstrelDeviceRecord record;
        EXPECT_EQ(OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, 0, &record.handle, 0, 0), OSTREL_STATUS_SUCCESS);
        const unsigned char option = 0;
        const unsigned short maxLogical = 32;
        const unsigned short maxPhysical = 128;
        auto *made = new Schema::ArrayController(record, option, maxLogical, maxPhysical, Common::string("X"));
        Common::copy_ptr<_IDENTIFY_CONTROLLER> reply;
        // Bit 0x20 in this byte is what marks the controller as having the SAS features.
        reply->bMoreControllerFlags = sasFeatures ? 0x20 : 0x00;
        made->SetIdentifyFlags(reply);
        Core::DevicePtr placed(made);
        root_->AddChildDevice(placed);
        return placed;
    }

    // The drive indexes that IDENTIFY PHYSICAL DRIVE requests carried: the low byte travels in
    // the parameter's top byte, the high byte in the drive field.
    static std::vector<unsigned> identifiedIndexes()
    {
        std::vector<unsigned> indexes;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            // For number 0x0105 the field supplies 0x0100 and the parameter's top byte 0x05,
            // joined to 0x0105. Other control requests and opcodes are skipped.
            if (entry.function == OstrelSim::Function::ControlObject && entry.code == OSTREL_CONTROL_BMIC &&
                entry.opcode == 0x15)
                indexes.push_back((entry.bmicIndex & 0xFF00u) | (entry.parameter >> 24));
        }
        return indexes;
    }

    // Devices reach their parents only below a root.
    Core::DevicePtr root_ = (new Schema::ModRoot())->GetSharedThis();
};

TEST_F(IdentifyPhysicalDeviceTest, NumbersDrivesByTheControllersSASFeatures)
{
    struct Case {
        const char *name;
        bool sasFeatures;
        unsigned short number;
        unsigned index;
    };
    // Without the features the index is number + 128 in 16 bits: 5 gives 133, and 65535 gives
    // 65663 - 65536 = 127.
    const Case cases[] = {
        {"with the features, the number itself", true, 5, 5},
        {"without them, 128 more", false, 5, 133},
        {"the sum wraps at 16 bits", false, 65535, 127},
        {"a number with a high byte", true, 0x0105, 0x0105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr owner = controller(c.sasFeatures);
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        // Building the controller already talks to the library, so the log is cleared last, right
        // before the call under test.
        OstrelSim::clearRequestLog();
        Schema::IdentifyPhysicalDevice(owner, dynamic_cast<BMICDevice &>(*owner), c.number, reply,
                                       Core::UniqueIdTag::kPhysicalDrive);
        // Comparing the whole vector also proves that exactly one identify request was sent.
        EXPECT_EQ(identifiedIndexes(), std::vector<unsigned>{c.index});
    }
}

// The drive's own facet forwards to its controller; the filter looks at or below the device it
// is given, so a drive itself never has the features.
TEST_F(IdentifyPhysicalDeviceTest, AskedAboutADriveInsteadOfItsControllerAddsTheOffset)
{
    Core::DevicePtr owner = controller(true);
    Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), 5, 0));
    owner->AddChildDevice(drive);
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
    OstrelSim::clearRequestLog();
    Schema::IdentifyPhysicalDevice(drive, dynamic_cast<BMICDevice &>(*drive), 5, reply,
                                   Core::UniqueIdTag::kPhysicalDrive);
    // The owner has the features, yet the index is 5 + 128 = 133, because the lookup started at
    // the drive.
    EXPECT_EQ(identifiedIndexes(), std::vector<unsigned>{133});
}

TEST_F(IdentifyPhysicalDeviceTest, AFailedCommandLeavesItsOutcomeAndStillFillsTheReply)
{
    Core::DevicePtr owner = controller(true);
    OstrelSim::Fault refused;
    // The fault matches on the BMIC opcode and names no device.
    refused.match.code = 0x15;
    refused.libraryStatus = OSTREL_STATUS_NOT_SUPPORTED;
    refused.times = OstrelSim::kAlways;
    OstrelSim::injectFault(refused);
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
    // A non-zero marker, so that a reply left untouched can be told from one overwritten with
    // zeros.
    reply->bDeviceType = 0xAA;
    Core::OperationReturn result = Schema::IdentifyPhysicalDevice(owner, dynamic_cast<BMICDevice &>(*owner), 5, reply,
                                                                  Core::UniqueIdTag::kPhysicalDrive);
    EXPECT_FALSE(result.IsSuccess());
    // The library status printed as a signed 32-bit number: 0x80000004 reads as -2147483644.
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_LOW_LEVEL_STATUS).c_str(), "-2147483644");
    EXPECT_EQ(reply.length(), sizeof(_PHYSICAL_DRIVE_STATUS));
    EXPECT_EQ(reply->bDeviceType, 0) << "the command's own zero-filled payload replaces the caller's bytes";
}

} // namespace
