/*
 * Checks how version texts become numbers and how those numbers compare, and that FlashTarget
 * compares versions as texts instead. The tables pair each text with its expected result,
 * including empty, malformed and overlong ones.
 */
#include "src/Tessik/FlashTarget.h"
#include "src/Tessik/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumber, ATextWithoutAPointCarriesTwoDecimals)
{
    struct Case {
        const char *text;
        float value;
    };
    // Without a point, the rows fit a division by ten for each character past the second: "0150"
    // gives 150 / 100 = 1.50, but "150" gives 150 / 10 = 15.0. Empty or unreadable text gives 0.
    const Case cases[] = {
        {"2.14", 2.14f},  {"0150", 1.50f}, {"150", 15.0f}, {"12", 12.0f}, {"1.5", 1.5f},
        {"10.00", 10.0f}, {"", 0.0f},      {"abc", 0.0f},  {"1", 1.0f},   {"0214", 2.14f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(parseVersion(c.text), c.value);
    }
}

TEST(VersionNumber, ComparesTheNumbersNotTheTexts)
{
    struct Case {
        const char *device;
        const char *rom;
        bool equal;
        bool romNewer;
    };
    // As text "10.00" sorts before "2.10"; as a number it is the newer one.
    const Case cases[] = {
        {"0150", "1.50", true, false},  {"150", "1.60", false, false}, {"2.14", "2.10", false, false},
        {"2.10", "2.14", false, true},  {"1.5", "2.10", false, true},  {"10.00", "2.10", false, false},
        {"2.10", "10.00", false, true}, {"", "2.10", false, true},     {"", "", true, false},
        {"1.40", "1.60", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.device) + " against " + c.rom);
        const float device = parseVersion(c.device);
        const float rom = parseVersion(c.rom);
        EXPECT_EQ(versionsEqual(device, rom), c.equal);
        EXPECT_EQ(versionNewer(device, rom), c.romNewer);
    }
}

TEST(VersionNumber, OutlandishTextsStayNumbersWithoutTrapping)
{
    EXPECT_FALSE(versionNewer(parseVersion("1e999"), parseVersion("2.10")));
    EXPECT_FLOAT_EQ(parseVersion(std::string(59, '0') + "1"), 0.0f) << "the divisor runs out of range";
    EXPECT_FALSE(versionNewer(parseVersion("2.10"), parseVersion(std::string(80, '1'))));
    // NaN equals nothing, not even itself.
    EXPECT_FALSE(versionsEqual(parseVersion("nan"), parseVersion("nan")));
}

TEST(FlashTarget, ComparesVersionTextsByteByByte)
{
    FlashTarget target;
    target.setVersion("1.10");
    // The third character decides: '1' is below '9', so the target's version is the lower.
    EXPECT_EQ(target.compareVersion("1.9"), -1);
    EXPECT_EQ(target.compareVersion("1.10"), 0);
    EXPECT_EQ(target.compareVersion("1.0"), 1);
}

} // namespace
