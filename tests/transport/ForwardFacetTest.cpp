/*
 * Checks that a drive's forwarding facets pass their calls to a controller above it in the device
 * tree, and answer with zero or failure when there is none. SetUp() builds a tree with one drive
 * under a controller and one under a plain shelf; a third drive stays without a parent. Requests
 * made through the first drive must arrive at the library with the controller's handle, while the
 * others must leave the request log empty.
 */
#include "SimulatedLibrary.h"

#include "core/DeviceComposite.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/SCSIForwardDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace TransportTest {
namespace {

// Devices are told apart by object; these types never take part in rediscovery.
template <class Base>
class TestDevice : public Base {
public:
    bool IsSameDevice(Core::Device *other) override { return other == this; }
    Common::string BuildUniqueId() override { return "TEST"; }
    Core::DevicePtr Clone() override { return Core::DevicePtr(); }
    Core::OperationReturn Accept(Core::VisitorDevice *) override { return Core::OperationReturn(); }
    using Core::Device::Accept;
};

using Shelf = TestDevice<Core::DeviceComposite>;

class Controller : public TestDevice<Core::DeviceComposite>, public ConcreteBMICDevice, public ConcreteSCSIDevice {
public:
    // The numbers come back through the drive as option byte 1, 64 logical and 128 physical
    // drives. Both facets share one handle, so BMIC and SCSI requests reach the same controller.
    explicit Controller(void *handle) : ConcreteBMICDevice(handle, 1, 64, 128), ConcreteSCSIDevice(handle) {}
};

class Drive : public TestDevice<Core::Device>, public BMICForwardDevice, public SCSIForwardDevice {};

// A shelf holds a controller with a drive, and a plain shelf with a drive; the drive below the
// controller reaches it, the other finds no facet above it.
class ForwardFacetTest : public SimulatedLibrary {
protected:
    void SetUp() override
    {
        SimulatedLibrary::SetUp();
        // The raw pointer is kept beside controller_ because the drive is added through the
        // concrete type; controller_ holds the object.
        auto *controller = new Controller(permittingController());
        controller_ = Core::DevicePtr(controller);
        top_->AddChildDevice(controller_);
        controller->AddChildDevice(drive_);
        top_->AddChildDevice(plainShelf_);
        dynamic_cast<Shelf &>(*plainShelf_).AddChildDevice(strayDrive_);
    }

    BMICDevice &controllerBmic() { return dynamic_cast<BMICDevice &>(*controller_); }

    Core::DevicePtr top_{new Shelf};
    Core::DevicePtr controller_;
    Core::DevicePtr plainShelf_{new Shelf};
    Core::DevicePtr drive_{new Drive};
    Core::DevicePtr strayDrive_{new Drive};
    Core::DevicePtr orphan_{new Drive};
};

TEST_F(ForwardFacetTest, DriveAnswersWithItsControllersFacets)
{
    auto &bmic = dynamic_cast<BMICDevice &>(*drive_);
    auto &scsi = dynamic_cast<SCSIDevice &>(*drive_);
    // Sizes are set from both ends and read from the opposite one: 0x11 at the controller, 0x64 at
    // the drive. That works only while the drive forwards and keeps no table of its own.
    controllerBmic().setTransferSize(0x11, 1024);
    bmic.setTransferSize(0x64, 512);

    EXPECT_EQ(bmic.getOptionByte(), 1);
    EXPECT_EQ(bmic.getMaxLogicalDrives(), 64);
    EXPECT_EQ(bmic.getMaxPhysicalDrives(), 128);
    EXPECT_EQ(bmic.getTransferSize(0x11), 1024u);
    EXPECT_EQ(controllerBmic().getTransferSize(0x64), 512u);
    EXPECT_EQ(scsi.getMaxTransferLength(), 0u);

    unsigned char reply[512] = {};
    unsigned char sense[32] = {};
    BmicRequest request;
    request.opcode = 0x64;
    request.data = reply;
    request.dataLength = sizeof reply;
    request.sense = sense;
    request.senseLength = sizeof sense;
    EXPECT_TRUE(bmic.send(request));
    ScsiRequest inquiry;
    // Byte 4 is the allocation length, 0x24 = 36, the same as dataLength below.
    const unsigned char cdb[6] = {0x12, 0, 0, 0, 0x24, 0};
    inquiry.cdb = cdb;
    inquiry.cdbLength = sizeof cdb;
    inquiry.data = reply;
    inquiry.dataLength = 36;
    inquiry.sense = sense;
    inquiry.senseLength = sizeof sense;
    scsi.send(inquiry);
    scsi.rescan();

    // The rescan shows up as a SetObjectInfo call on the controller's handle, apart from the
    // control requests checked next.
    const auto rescans = calls(OstrelSim::Function::SetObjectInfo);
    ASSERT_EQ(rescans.size(), 1u);
    EXPECT_EQ(rescans[0].handle, permittingController());
    const auto sent = controlRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, OSTREL_CONTROL_BMIC);
    EXPECT_EQ(sent[0].handle, permittingController());
    EXPECT_EQ(sent[1].code, OSTREL_CONTROL_SCSI);
    EXPECT_EQ(sent[1].handle, permittingController());
}

TEST_F(ForwardFacetTest, WithoutAFacetAboveItADriveSendsNothingAndAnswersZero)
{
    // Is no Core::Device, so it has no parent to search from.
    BMICForwardDevice bare;
    struct Case {
        const char *name;
        BMICDevice &bmic;
        SCSIDevice *scsi;
    };
    const Case cases[] = {
        {"parent without facets", dynamic_cast<BMICDevice &>(*strayDrive_),
         dynamic_cast<SCSIDevice *>(strayDrive_.get())},
        {"no parent", dynamic_cast<BMICDevice &>(*orphan_), dynamic_cast<SCSIDevice *>(orphan_.get())},
        {"facet outside any device", bare, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicRequest request;
        c.bmic.setTransferSize(0x64, 512);
        // The size set just before is dropped rather than kept in the drive, so 0 comes back and
        // not 512.
        EXPECT_EQ(c.bmic.getTransferSize(0x64), 0u);
        EXPECT_EQ(c.bmic.getOptionByte(), 0);
        EXPECT_EQ(c.bmic.getMaxLogicalDrives(), 0);
        EXPECT_EQ(c.bmic.getMaxPhysicalDrives(), 0);
        EXPECT_FALSE(c.bmic.send(request));
        if (c.scsi != nullptr) {
            ScsiRequest scsiRequest;
            EXPECT_FALSE(c.scsi->send(scsiRequest));
            EXPECT_FALSE(c.scsi->rescan());
            EXPECT_EQ(c.scsi->getMaxTransferLength(), 0u);
        }
    }
    // The log is not cleared between cases, so one look after the loop covers them all, and for
    // any library function, not just control requests.
    EXPECT_TRUE(OstrelSim::requestLog().empty());
}

} // namespace
} // namespace TransportTest
