/*
 * Follows the two configuration modes of a simulated SEP, the one stored in NVRAM and the one in
 * use. One helper sends the command that sets a mode, another reads both back, and the tests
 * compare the pair after each step. The first test takes a mode from the write to the reset at a
 * firmware activation; the second takes it through a saved state file and through state files that
 * are refused.
 */
#include "OstrelTestSupport.h"

#include <array>

namespace {

using namespace OstrelTest;

// A controller with a SEP that has configuration modes (NVRAM 1, current 1) and one that has none.
const char *const kSeps = R"({"controllers": [{"name": "ctl", "seps": [
  {"name": "modes", "number": 5, "productId": "KLV 24", "firmwareRevision": "2.10",
   "configurationMode": {"nvram": 1, "current": 1}},
  {"name": "plain", "number": 6, "productId": "KLV 24", "firmwareRevision": "2.10"}
]}]})";

struct Answer {
    uint8_t scsiStatus = 0;
    uint8_t senseKey = 0;
    uint8_t asc = 0;
};

Answer setMode(void *controller, uint16_t sep, uint8_t mode)
{
    // The mode goes in CDB byte 2 and no data is transferred. The sense bytes are read after a
    // success too, so a good answer has to leave them zero to match an expected asc of 0.
    ScsiCall call({0x27, 0, mode, 0, 0, 0, 0x10, 0, 0, 0});
    EXPECT_EQ(call.sendTo(controller, lunAddress(sep), OSTREL_DIRECTION_NONE), OSTREL_STATUS_SUCCESS);
    return {call.record.scsiStatus, static_cast<uint8_t>(call.sense[2] & 0x0F), call.sense[12]};
}

// The NVRAM mode, then the current one.
std::array<uint8_t, 2> modes(void *controller)
{
    // CDB byte 8 asks for 4 bytes, the size of the buffer. The address is fixed to SEP 5, since
    // SEP 6 has no modes to read.
    ScsiCall call({0x26, 0, 0, 0, 0, 0, 0x11, 0, 4, 0}, 4);
    EXPECT_EQ(call.sendTo(controller, lunAddress(5)), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+call.record.scsiStatus, 0);
    return {call.data[0], call.data[1]};
}

TEST(SepConfigurationMode, TheWriteSetsTheNvramModeAndTheCurrentOneFollowsAtTheReset)
{
    loadFleet(kSeps);
    void *controller = arrayControllers().at(0);
    struct Case {
        const char *name;
        uint16_t sep;
        uint8_t mode;
        uint8_t scsiStatus;
        uint8_t asc;
        std::array<uint8_t, 2> after;
    };
    const Case cases[] = {
        {"mode 5", 5, 5, 0, 0, {5, 1}},
        {"mode 7", 5, 7, 0, 0, {7, 1}},
        {"mode 8 is no mode", 5, 8, 2, 0x24, {7, 1}},
        {"a SEP without modes does not know the command", 6, 3, 2, 0x20, {7, 1}},
    };
    // The rows share one fleet and build on each other: mode 8 is refused, so the pair stays at
    // the {7, 1} of the row before. Another order needs other expected pairs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = setMode(controller, c.sep, c.mode);
        EXPECT_EQ(+answer.scsiStatus, c.scsiStatus);
        EXPECT_EQ(+answer.asc, c.asc);
        EXPECT_EQ(modes(controller), c.after);
    }

    const std::vector<uint8_t> image = OstrelSim::firmwareImage("2.20", OstrelSim::ImageFormat::SRecord);
    ASSERT_EQ(+download(controller, lunAddress(5), image, 0x0E, true).scsiStatus, 0);
    EXPECT_EQ(modes(controller), (std::array<uint8_t, 2>{7, 1})) << "a download alone is no reset";
    ASSERT_EQ(+activate(controller, lunAddress(5)).scsiStatus, 0);
    EXPECT_EQ(modes(controller), (std::array<uint8_t, 2>{7, 7}));
}

TEST(SepConfigurationMode, TheSavedStateKeepsBothModes)
{
    loadFleet(kSeps);
    ASSERT_EQ(+setMode(arrayControllers().at(0), 5, 4).scsiStatus, 0);
    FleetFile saved("");
    ASSERT_TRUE(OstrelSim::saveFleetState(saved.path()).ok);

    // Loading the fleet afresh brings back {1, 1}, so the 4 seen further down can only come from
    // the saved file.
    loadFleet(kSeps);
    EXPECT_EQ(modes(arrayControllers().at(0)), (std::array<uint8_t, 2>{1, 1}));
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(saved.path());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(modes(arrayControllers().at(0)), (std::array<uint8_t, 2>{4, 1}));

    struct Case {
        const char *name;
        const char *state;
    };
    const Case refused[] = {
        {"a SEP without modes", R"({"sepConfigurationModes": {"plain": {"nvram": 2, "current": 2}}})"},
        {"a mode past 7", R"({"sepConfigurationModes": {"modes": {"nvram": 8, "current": 2}}})"},
        {"no such device", R"({"sepConfigurationModes": {"gone": {"nvram": 2, "current": 2}}})"},
    };
    // In the second row only nvram 8 is out of range; a state applied piece by piece would show up
    // as {4, 2}.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        FleetFile state(c.state);
        EXPECT_FALSE(OstrelSim::loadFleetState(state.path()).ok);
        EXPECT_EQ(modes(arrayControllers().at(0)), (std::array<uint8_t, 2>{4, 1})) << "nothing changed";
    }
}

} // namespace
