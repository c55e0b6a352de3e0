/*
 * Checks how codes from a controller's replies become attribute texts. Each test runs a table of
 * codes through ArrayController's static decoders, picking the values on both sides of a limit and
 * the codes outside the known ones. Decoders that take codes of different widths are wrapped to a
 * single signature, so one table can hold them all.
 */
#include "schema/ArrayController.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using Schema::ArrayController;

// A support word of 0 gives medium whatever the priority is, so 200 does not read as high. With
// support, 0 is low and the step from medium to high lies between 117 and 118.
TEST(ArrayControllerDecodersTest, ExpandAndRebuildPrioritiesShareOneRule)
{
    struct Case {
        const char *name;
        unsigned short support;
        unsigned char priority;
        const char *expand;
        const char *rebuild;
    };
    // The last row's support word, 0x100, has a zero low byte. It still counts as support, so the
    // word must be tested at its full 16 bits.
    const Case cases[] = {
        {"no support reads medium", 0, 200, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM, ATTR_VALUE_REBUILD_PRIORITY_MEDIUM},
        {"priority 0 is low", 1, 0, ATTR_VALUE_EXPAND_PRIORITY_LOW, ATTR_VALUE_REBUILD_PRIORITY_LOW},
        {"117 is still medium", 1, 117, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM, ATTR_VALUE_REBUILD_PRIORITY_MEDIUM},
        {"118 is high", 1, 118, ATTR_VALUE_EXPAND_PRIORITY_HIGH, ATTR_VALUE_REBUILD_PRIORITY_HIGH},
        {"255 is high", 0x100, 255, ATTR_VALUE_EXPAND_PRIORITY_HIGH, ATTR_VALUE_REBUILD_PRIORITY_HIGH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(ArrayController::DecodeExpandPriority(c.support, c.priority).c_str(), c.expand);
        EXPECT_STREQ(ArrayController::DecodeRebuildPriority(c.support, c.priority).c_str(), c.rebuild);
    }
}

TEST(ArrayControllerDecodersTest, SurfaceAnalysisPriority)
{
    // The priority counts only when both the support word and the value are nonzero; otherwise the
    // answer is idle, even for 64, which would read as medium.
    struct Case {
        const char *name;
        unsigned short support;
        unsigned int value;
        unsigned short priority;
        const char *expected;
    };
    // Here the priorities are matched exactly and not by range: 2 lies between low and medium, yet
    // gives idle. The last row is 374, whose low byte is 118, so a decoder that cut the priority
    // to a byte would wrongly answer high.
    const Case cases[] = {
        {"no support", 0, 5, 64, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE},
        {"a zero value", 1, 0, 64, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE},
        {"118", 1, 5, 118, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH},
        {"64", 1, 5, 64, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM},
        {"1", 1, 5, 1, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW},
        {"0", 1, 5, 0, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED},
        {"2 is none of them", 1, 5, 2, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE},
        {"a priority beyond a byte is not 118", 1, 5, 118 + 256, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(ArrayController::DecodeSurfaceAnalysisPriority(c.support, c.value, c.priority).c_str(),
                     c.expected);
    }
}

using Decoder = Common::string (*)(unsigned code);

// A decoder taking its code at the width it reads from the reply.
template <class Code, Common::string (*Decode)(const Code &)>
Common::string decodeAs(unsigned code)
{
    // The decoder takes a reference to its own code type, so the value needs a variable of that
    // type. A code too wide for it is cut: 256 given to a byte decoder would arrive as 0, so the
    // rows must stay within each decoder's width.
    const Code narrowed = static_cast<Code>(code);
    return Decode(narrowed);
}

// The width given here has to match the decoder's parameter, or the template does not compile.
// Only the cache code is 16 bits wide, which is why its table can go up to 0xFFFF.
const Decoder redundancy = decodeAs<unsigned char, ArrayController::DecodeRedundancyState>;
const Decoder qev = decodeAs<unsigned char, ArrayController::DecodeQevSupport>;
const Decoder cache = decodeAs<unsigned short, ArrayController::DecodeCacheDisableCode>;
const Decoder pathSelection = decodeAs<unsigned char, ArrayController::DecodeDevicePathSelectionMethod>;
const Decoder transferMode = decodeAs<unsigned char, ArrayController::DecodeForcedTransferMode>;
const Decoder transferWidth = decodeAs<unsigned char, ArrayController::DecodeForcedTransferWidth>;

TEST(ArrayControllerDecodersTest, CodesAndFallbacks)
{
    struct Case {
        const char *name;
        Decoder decode;
        unsigned code;
        const char *expected;
    };
    // The fallbacks differ by decoder. An unlisted redundancy code is an unknown reason, while 0
    // gives an empty text because nothing failed. Forced transfer mode and width fall back to
    // automatic detection, so mode 2, mode 11 and width 2 read the same as 0. Rows come in pairs
    // around the last known code, such as 5 and 6 for qev or 30 and 31 for the cache.
    const Case cases[] = {
        {"redundancy 0 is no failure", redundancy, 0, ""},
        {"redundancy 1", redundancy, 1, ATTR_VALUE_REDUNDANCY_STATE_FAIL_NOT_INSTALLED},
        {"redundancy 7", redundancy, 7, ATTR_VALUE_REDUNDANCY_STATE_FAIL_DRIVE_DISPARITY},
        {"redundancy 8 shares 7's text", redundancy, 8, ATTR_VALUE_REDUNDANCY_STATE_FAIL_DRIVE_DISPARITY},
        {"redundancy 10", redundancy, 10, ATTR_VALUE_REDUNDANCY_STATE_FAIL_EXPANSION_IN_PROGRESS},
        {"redundancy 11", redundancy, 11, ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON},
        {"redundancy 255", redundancy, 255, ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON},
        {"qev 0", qev, 0, ATTR_VALUE_QEV_SUPPORT_DRIVE_SUPPORTED},
        {"qev 5", qev, 5, ATTR_VALUE_QEV_SUPPORT_UNSUPPORTED_CONFIGURATION_DATA_ON_DRIVE},
        {"qev 6", qev, 6, ATTR_VALUE_QEV_SUPPORT_UNKNOWN},
        {"cache 0", cache, 0, ATTR_VALUE_CACHE_DISABLE_CODE_TEMPORARY_DISABLE_CONFIG_SIGNATURE_MISMATCH},
        {"cache 13", cache, 13, ATTR_VALUE_CACHE_DISABLE_CODE_TEMPORARY_DISABLE_VINDLE_FLASH_MEMORY_ERASING},
        {"cache 14 is unused", cache, 14, ATTR_VALUE_CACHE_DISABLE_CODE_UNKNOWN},
        {"cache 15 is unused", cache, 15, ATTR_VALUE_CACHE_DISABLE_CODE_UNKNOWN},
        {"cache 16", cache, 16, ATTR_VALUE_CACHE_DISABLE_CODE_PERMANENT_DISABLE_MIRROR_COMPARE_TEST_FAILURE},
        {"cache 30", cache, 30, ATTR_VALUE_CACHE_DISABLE_CODE_PERMANENT_DISABLE_VINDLE_CAPACITOR_CHARGE_FAILED},
        {"cache 31", cache, 31, ATTR_VALUE_CACHE_DISABLE_CODE_UNKNOWN},
        {"cache 65535", cache, 0xFFFF, ATTR_VALUE_CACHE_DISABLE_CODE_UNKNOWN},
        {"path selection 0", pathSelection, 0, ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_AUTOMATIC},
        {"path selection 4", pathSelection, 4, ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_ACTIVE_LOAD_BALANCED},
        {"path selection 5", pathSelection, 5, ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_UNKNOWN},
        {"transfer mode 0", transferMode, 0, ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION},
        {"transfer mode 1", transferMode, 1, ATTR_VALUE_FORCED_TRANSFER_MODE_ASYNCHRONOUS},
        {"transfer mode 2 is automatic too", transferMode, 2, ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION},
        {"transfer mode 3", transferMode, 3, ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_SCSI_DISABLE},
        {"transfer mode 10", transferMode, 10, ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_320_ENABLE},
        {"transfer mode 11", transferMode, 11, ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION},
        {"transfer width 0", transferWidth, 0, ATTR_VALUE_FORCED_TRANSFER_WIDTH_AUTOMATIC_DETECTION},
        {"transfer width 1", transferWidth, 1, ATTR_VALUE_FORCED_TRANSFER_WIDTH_NARROW},
        {"transfer width 2", transferWidth, 2, ATTR_VALUE_FORCED_TRANSFER_WIDTH_AUTOMATIC_DETECTION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.decode(c.code).c_str(), c.expected);
    }
}

// Codes 0 to 13 name temporary reasons and 16 to 30 permanent ones, each a text of its own.
TEST(ArrayControllerDecodersTest, EveryAssignedCacheDisableCodeHasItsOwnKindOfText)
{
    // Holds the text of the last assigned code. It starts empty, so code 0 must give some text.
    Common::string previous;
    // Goes one past the last assigned code, so that 31 is seen to fall back.
    for (unsigned code = 0; code <= 31; ++code) {
        SCOPED_TRACE(code);
        const Common::string text = cache(code);
        // Skipping the unassigned codes leaves the previous text as it was, so code 16 is compared
        // with code 13.
        if (code == 14 || code == 15 || code == 31) {
            EXPECT_STREQ(text.c_str(), ATTR_VALUE_CACHE_DISABLE_CODE_UNKNOWN);
            continue;
        }
        // Codes 14 and 15 have already been skipped, so everything from here that is not below 14
        // is 16 to 30.
        const char *kind = code < 14 ? "ATTR_VALUE_CACHE_DISABLE_CODE_TEMPORARY_DISABLE_"
                                     : "ATTR_VALUE_CACHE_DISABLE_CODE_PERMANENT_DISABLE_";
        // A find result of 0 means that the text begins with the prefix, not merely that it
        // contains it.
        EXPECT_EQ(text.find(kind), 0);
        EXPECT_NE(text, previous);
        previous = text;
    }
}

} // namespace
