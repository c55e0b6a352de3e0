/*
 * Checks that the installed SAS features filter decides which drive index a request carries. Each
 * case installs a filter, sends one identify request for drive 5 through a recording facet, and
 * compares the index that arrived. The filter is state shared by the whole process.
 */
#include "SchemaTestSupport.h"

#include "core/UniqueIdTag.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/SASFeaturesFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A controller facet that accepts every request and keeps the drive indexes of those it saw.
class RecordingFacet : public BMICDevice {
public:
    uint8_t getOptionByte() override { return 0; }
    uint16_t getMaxLogicalDrives() override { return 32; }
    uint16_t getMaxPhysicalDrives() override { return 128; }
    bool send(BmicRequest &request) override
    {
        // The index arrives split: its high byte in the request's index, its low byte in the top
        // byte of the parameter. For 133 (0x85) that is 0 in the first and 0x85 in the second.
        indexes.push_back((request.index & 0xFF00u) | (request.parameter >> 24));
        static_cast<unsigned char *>(request.data)[120] = 2; // bDeviceType
        return true;
    }
    uint32_t getTransferSize(uint8_t) override { return 0; }
    void setTransferSize(uint8_t, uint32_t) override {}

    std::vector<unsigned> indexes;
};

class Answer : public Core::Filter {
public:
    explicit Answer(bool available) : available_(available) {}
    Core::FilterReturn Evaluate(Core::DevicePtr) override
    {
        Core::FilterReturn answer;
        if (!available_)
            answer.SetUnavailable("ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED");
        return answer;
    }

private:
    bool available_;
};

// The discovery layer installs the real test of the SAS features; until then none passes.
TEST(SASFeaturesHookTest, NumbersByTheInstalledTest)
{
    struct Case {
        const char *name;
        Core::FilterPtr installed;
        unsigned index;
    };
    const Case cases[] = {
        {"nothing installed", Core::FilterPtr(), 133},
        {"a controller with the features", Core::FilterPtr(new Answer(true)), 5},
        {"a controller without them", Core::FilterPtr(new Answer(false)), 133},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Schema::SetSASFeaturesFilter(c.installed);
        Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
        RecordingFacet facet;
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        Core::OperationReturn result =
            Schema::IdentifyPhysicalDevice(controller, facet, 5, reply, Core::UniqueIdTag::kPhysicalDrive);
        EXPECT_TRUE(result.IsSuccess());
        // The facet is new for each case, so equality also proves that exactly one request was
        // sent. Without the features, drive 5 goes out as 5 + 128 = 133.
        EXPECT_EQ(facet.indexes, std::vector<unsigned>{c.index});
        EXPECT_EQ(reply->bDeviceType, 2);
    }
    // Takes the last case's filter out again, so that tests run later in this process start with
    // none installed.
    Schema::SetSASFeaturesFilter(Core::FilterPtr());
}

} // namespace
