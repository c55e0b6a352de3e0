/*
 * Checks how replies from a controller become attributes on its device: cache ratio, delays,
 * priorities, optional settings, boot volumes and the surface-analysis schedule. Each case builds
 * a fresh controller, fills the reply structures by hand, calls one publishing function and reads
 * the attributes back. Attributes set before the call matter as input, such as the private support
 * flag, or as older values that must be removed or kept. Many cases turn on whether logical drives
 * are configured, because without them defaults replace what the controller reports.
 */
#include "StandaloneController.h"

#include "operations/discovery/ControllerParameterAttributes.h"

#include "commands/payloads/SurfaceAnalysisSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using DiscoveryScene::StandaloneController;

// What the checks expect to read for an attribute that the controller does not have. The
// parentheses keep it apart from the real values in the tables.
const char absent[] = "(absent)";

// A default-built copy_ptr is dereferenced at once here and throughout these tests, so it has to
// come with a reply of its own. Tests that need capability flags set them on the returned
// structure.
Common::copy_ptr<_IDENTIFY_CONTROLLER> identifyWithDrives(uint8_t configured)
{
    Common::copy_ptr<_IDENTIFY_CONTROLLER> identify;
    identify->bConfiguredLogicalDrives = configured;
    return identify;
}

// Follows the order in which the ratio is decided. Without configured drives the default is
// published. With drives, a read and write split that adds up to 100 is taken as it is, and
// otherwise the ratio is worked out from the cache sizes. The default is published privately in
// each case as well.
TEST(CacheRatio, ComesFromTheSplitTheSizesOrTheDefault)
{
    struct Case {
        const char *name;
        const char *location;
        uint8_t drives;
        uint8_t percentRead, percentWrite, defaultRead, defaultWrite;
        uint16_t read, write, total, nonBacked;
        std::string ratio;
        std::string defaultRatio;
    };
    // Read 96 of a total of 128 is 75 percent. A local controller keeps 75_25, while a remote one
    // cuts 75 down to 70 and gives the rest, 30, to writing. Local percentages go to the nearest
    // five, so 73 becomes 75 and 71 becomes 70. A split of 50 and 40 makes 90, not 100, so the
    // sizes decide. Default percentages of 0 and 0 give 50_50, but 100_0 is expected where the
    // non-backed size equals the total, 128 and 128; the cases with a total of 0 use 8 to keep the
    // two apart.
    const Case cases[] = {
        {"a split adding up to 100 stands", ATTR_VALUE_LOCATION_LOCAL, 1, 25, 75, 0, 0, 96, 32, 128, 0,
         "ATTR_VALUE_CACHE_RATIO_25_75", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"local sizes, rounded to fives", ATTR_VALUE_LOCATION_LOCAL, 1, 0, 0, 0, 0, 96, 32, 128, 0,
         "ATTR_VALUE_CACHE_RATIO_75_25", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"remote sizes, cut to tens", ATTR_VALUE_LOCATION_REMOTE, 1, 0, 0, 0, 0, 96, 32, 128, 0,
         "ATTR_VALUE_CACHE_RATIO_70_30", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"no location counts as remote", nullptr, 1, 0, 0, 0, 0, 96, 32, 128, 0, "ATTR_VALUE_CACHE_RATIO_70_30",
         "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"73 rounds up, 27 down", ATTR_VALUE_LOCATION_LOCAL, 1, 50, 40, 0, 0, 73, 27, 100, 0,
         "ATTR_VALUE_CACHE_RATIO_75_25", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"71 rounds down, 29 up", ATTR_VALUE_LOCATION_LOCAL, 1, 0, 0, 0, 0, 71, 29, 100, 0,
         "ATTR_VALUE_CACHE_RATIO_70_30", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"no read or write size", ATTR_VALUE_LOCATION_LOCAL, 1, 0, 0, 0, 0, 0, 0, 128, 0,
         "ATTR_VALUE_CACHE_RATIO_100_0", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"a total of 0 is not divided by", ATTR_VALUE_LOCATION_LOCAL, 1, 0, 0, 0, 0, 96, 32, 0, 8,
         "ATTR_VALUE_CACHE_RATIO_100_0", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"a total of 0, remote", ATTR_VALUE_LOCATION_REMOTE, 1, 0, 0, 0, 0, 96, 32, 0, 8,
         "ATTR_VALUE_CACHE_RATIO_100_0", "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"without drives the default, from the reply", ATTR_VALUE_LOCATION_LOCAL, 0, 25, 75, 10, 90, 96, 32, 128, 0,
         "ATTR_VALUE_CACHE_RATIO_10_90", "ATTR_VALUE_CACHE_RATIO_10_90"},
        {"without drives and without backed memory", ATTR_VALUE_LOCATION_LOCAL, 0, 25, 75, 10, 90, 96, 32, 128, 128,
         "ATTR_VALUE_CACHE_RATIO_100_0", "ATTR_VALUE_CACHE_RATIO_100_0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no ratio from the case before can satisfy a check.
        StandaloneController controller(c.location);
        Common::copy_ptr<_CACHE_CONFIG_STATUS> cache;
        cache->bPercentReadCache = c.percentRead;
        cache->bPercentWriteCache = c.percentWrite;
        cache->bDefaultPercentReadCache = c.defaultRead;
        cache->bDefaultPercentWriteCache = c.defaultWrite;
        cache->wReadCacheSize = c.read;
        cache->wWriteCacheSize = c.write;
        cache->wTotalMemorySize = c.total;
        cache->wNonBatteryBackedMemorySize = c.nonBacked;
        // The number of drives travels in the identify reply and the sizes in the cache reply; the
        // location is read from the controller's own attribute.
        Operations::publishCacheRatio(*controller, identifyWithDrives(c.drives), cache);
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_RATIO), c.ratio);
        EXPECT_EQ(controller.privateText(ATTR_NAME_DEFAULT_CACHE_RATIO), c.defaultRatio);
    }
}

TEST(MnpDelay, IsPublishedOnlyWithVariableOnlineDelaySupport)
{
    struct Case {
        const char *name;
        const char *vod;
        uint8_t drives;
        std::string delay;
    };
    // The reply says 45 in each case. That value appears only when there is both support and a
    // configured drive; with support but no drives the fixed default of 60 is published instead.
    const Case cases[] = {
        {"no support: an earlier delay goes", nullptr, 1, absent},
        {"support reported false", ATTR_VALUE_VOD_SUPPORTED_FALSE, 1, absent},
        {"support without drives: the default", ATTR_VALUE_VOD_SUPPORTED_TRUE, 0, "60"},
        {"support with drives: the controller's", ATTR_VALUE_VOD_SUPPORTED_TRUE, 2, "45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        // An older delay is put in place first, so that the cases without support prove a removal
        // and not merely that nothing was written.
        controller.set(ATTR_NAME_MNP_DELAY, "99");
        // A null entry leaves the support attribute unset, which has to act the same as an
        // explicit false. It must be in place before the publishing call, which reads it.
        if (c.vod != nullptr)
            controller.setPrivate(ATTR_NAME_VOD_SUPPORTED, c.vod);
        Common::copy_ptr<_MNP_STATUS> mnp;
        mnp->wMNPDelay = 45;
        Operations::publishMNPDelayAndVOD(*controller, identifyWithDrives(c.drives), mnp);
        EXPECT_EQ(controller.text(ATTR_NAME_MNP_DELAY), c.delay);
    }
}

TEST(ControllerParameters, PrioritiesFollowTheByteOnceDrivesAreConfigured)
{
    struct Case {
        uint8_t drives;
        uint8_t priority;
        const char *expand;
        const char *rebuild;
    };
    // The step from medium to high lies between 117 and 118. With no drives the byte 200, which
    // would otherwise be high, is ignored and both priorities read medium.
    const Case cases[] = {
        {0, 200, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM, ATTR_VALUE_REBUILD_PRIORITY_MEDIUM},
        {1, 0, ATTR_VALUE_EXPAND_PRIORITY_LOW, ATTR_VALUE_REBUILD_PRIORITY_LOW},
        {1, 117, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM, ATTR_VALUE_REBUILD_PRIORITY_MEDIUM},
        {1, 118, ATTR_VALUE_EXPAND_PRIORITY_HIGH, ATTR_VALUE_REBUILD_PRIORITY_HIGH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.drives) + " drives, byte " + std::to_string(c.priority));
        StandaloneController controller;
        Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters;
        // Both priorities get the same byte, so one table shows that they share the same
        // thresholds.
        parameters->bExpandPriority = c.priority;
        parameters->bRebuildPriority = c.priority;
        parameters->bPOSTPromptTimeout = 15;
        Operations::publishControllerParameters(*controller, identifyWithDrives(c.drives), parameters, "");
        EXPECT_EQ(controller.text(ATTR_NAME_EXPAND_PRIORITY), c.expand);
        EXPECT_EQ(controller.text(ATTR_NAME_REBUILD_PRIORITY), c.rebuild);
        // The prompt timeout does not depend on drives: 15 is expected in the case without any as
        // well.
        EXPECT_EQ(controller.text(ATTR_NAME_POST_PROMPT_TIMEOUT), "15");
    }
}

TEST(ControllerParameters, OnlineDelaySettingsNeedVariableOnlineDelaySupport)
{
    struct Case {
        const char *name;
        const char *vod;
        uint8_t drives;
        uint16_t queueDepth;
        std::string elevator, queue, degraded, repair;
    };
    // The replies differ in queue depth alone, so the other differences come from support and
    // drives. Elevator state 1 means disabled, yet without drives the default, enabled, is
    // published. A depth of 64 has no matching value and leaves the attribute alone.
    const Case cases[] = {
        {"without support nothing new", nullptr, 1, 16, absent, "EARLIER", absent, absent},
        {"without drives the defaults", ATTR_VALUE_VOD_SUPPORTED_TRUE, 0, 16, ATTR_VALUE_ELEVATOR_SORT_ENABLED,
         ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC, ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED,
         ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_DISABLED},
        {"with drives the controller's", ATTR_VALUE_VOD_SUPPORTED_TRUE, 1, 16, ATTR_VALUE_ELEVATOR_SORT_DISABLED,
         ATTR_VALUE_QUEUE_DEPTH_16, ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED,
         ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLED},
        {"an unknown queue depth keeps the earlier one", ATTR_VALUE_VOD_SUPPORTED_TRUE, 1, 64,
         ATTR_VALUE_ELEVATOR_SORT_DISABLED, "EARLIER", ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED,
         ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        // Unlike the MNP delay, an earlier queue depth survives when support is missing. It also
        // survives a depth that cannot be named.
        controller.set(ATTR_NAME_QUEUE_DEPTH, "EARLIER");
        if (c.vod != nullptr)
            controller.setPrivate(ATTR_NAME_VOD_SUPPORTED, c.vod);
        Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters;
        parameters->bElevatorState = 1;
        parameters->wQueueDepth = c.queueDepth;
        // Sets bits 2 and 3 together. With drives both the degraded-performance and the repair
        // setting then read enabled; without drives both read disabled in spite of the bits.
        parameters->bControllerConfigurationFlags = 0x0C;
        Operations::publishControllerParameters(*controller, identifyWithDrives(c.drives), parameters, "");
        EXPECT_EQ(controller.text(ATTR_NAME_ELEVATOR_SORT), c.elevator);
        EXPECT_EQ(controller.text(ATTR_NAME_QUEUE_DEPTH), c.queue);
        EXPECT_EQ(controller.text(ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION), c.degraded);
        EXPECT_EQ(controller.text(ATTR_NAME_INCONSISTENCY_REPAIR_POLICY), c.repair);
    }
}

TEST(ControllerParameters, DriveWriteCacheIsForLocalSasControllersAndOneStorageSystem)
{
    struct Case {
        const char *name;
        const char *location;
        bool sas;
        bool bit14;
        const char *productId;
        std::string cache;
    };
    // Being remote outweighs everything else. For a local controller with SAS features bit 14
    // suppresses the attribute, unless the product id is that of the one storage system, in its
    // full 16 characters. A missing location counts as local here, whereas the cache ratio treats
    // it as remote.
    const Case cases[] = {
        {"local SAS controller", ATTR_VALUE_LOCATION_LOCAL, true, false, "", ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED},
        {"no location counts as local", nullptr, true, false, "", ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED},
        {"bit 14 set", ATTR_VALUE_LOCATION_LOCAL, true, true, "", absent},
        {"bit 14 set in the one storage system", ATTR_VALUE_LOCATION_LOCAL, true, true, "U320/SATA TRAY 4",
         ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED},
        {"that product id unpadded is another", ATTR_VALUE_LOCATION_LOCAL, false, false, "U320/SATA TRAY", absent},
        {"without SAS features", ATTR_VALUE_LOCATION_LOCAL, false, false, "", absent},
        {"remote, whatever the rest", ATTR_VALUE_LOCATION_REMOTE, true, false, "U320/SATA TRAY 4", absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller(c.location);
        Common::copy_ptr<_IDENTIFY_CONTROLLER> identify = identifyWithDrives(1);
        // Bit 5 of this byte marks the SAS features, and 0x4000 on the next line is bit 14 of
        // another flag word. The two are set independently, so that each can be seen to decide.
        identify->bMoreControllerFlags = c.sas ? 0x20 : 0;
        identify->dwYetMoreControllerFlags = c.bit14 ? 0x4000 : 0;
        Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters;
        // Bit 0 is the drive write cache setting itself. It is on in each case, so an absent
        // attribute comes from the conditions above and not from the setting.
        parameters->bDriveConfigurationFlags = 0x01;
        Operations::publishControllerParameters(*controller, identify, parameters, c.productId);
        EXPECT_EQ(controller.text(ATTR_NAME_DRIVE_WRITE_CACHE), c.cache);
    }
}

TEST(ControllerParameters, SettingsAppearOnlyWhereTheFirmwareSupportsThem)
{
    struct Case {
        const char *name;
        uint32_t evenMoreFlags;
        uint8_t configurationFlags;
        uint8_t driveFlags;
        std::string notification, writeBuffering, predictiveRebuild, gasGauge;
    };
    // The first case has the setting bits on but no support, which shows that support is looked at
    // first. The gas gauge differs from the others: it is published even then, as false. It is
    // also false with 0x8030 and true with 0xF070, two masks that differ in bits 6 and 12 to 14.
    const Case cases[] = {
        {"nothing supported", 0, 0x50, 0xC0, absent, absent, absent, ATTR_VALUE_GASGAUGE_SUPPORTED_FALSE},
        {"everything supported and on", 0xF070, 0x50, 0xC0,
         ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_TRUE, ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE,
         ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED, ATTR_VALUE_GASGAUGE_SUPPORTED_TRUE},
        {"supported and off", 0x8030, 0x00, 0x00, ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_FALSE,
         ATTR_VALUE_RAID1_WRITE_BUFFERING_FALSE, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED,
         ATTR_VALUE_GASGAUGE_SUPPORTED_FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        // Older values for the two public settings make the unsupported case show that they are
        // taken away, since a setting left over from other firmware would mislead.
        controller.set(ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION, "EARLIER");
        controller.set(ATTR_NAME_RAID1_WRITE_BUFFERING, "EARLIER");
        Common::copy_ptr<_IDENTIFY_CONTROLLER> identify = identifyWithDrives(1);
        identify->dwEvenMoreControllerFlags = c.evenMoreFlags;
        Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters;
        parameters->bControllerConfigurationFlags = c.configurationFlags;
        parameters->bDriveConfigurationFlags = c.driveFlags;
        Operations::publishControllerParameters(*controller, identify, parameters, "");
        EXPECT_EQ(controller.text(ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION), c.notification);
        EXPECT_EQ(controller.text(ATTR_NAME_RAID1_WRITE_BUFFERING), c.writeBuffering);
        // This one and the gas gauge are private attributes, so they have to be read through
        // privateText.
        EXPECT_EQ(controller.privateText(ATTR_NAME_PREDICTIVE_SPARE_REBUILD), c.predictiveRebuild);
        EXPECT_EQ(controller.privateText(ATTR_NAME_GASGAUGE_SUPPORTED), c.gasGauge);
    }
}

TEST(ControllerParameters, BootVolumesAppearWhenTheControllerReportsThem)
{
    for (bool reported : {false, true}) {
        SCOPED_TRACE(reported);
        StandaloneController controller;
        Common::copy_ptr<_IDENTIFY_CONTROLLER> identify = identifyWithDrives(1);
        // Bit 28 announces that the boot volumes are reported. The same bytes are in the reply in
        // both passes, so this bit alone makes the attributes appear.
        identify->dwYetMoreControllerFlags = reported ? 1U << 28 : 0;
        Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters;
        // Bytes 0 and 15 are the two ends of the identifier and must become the first and last
        // pair of the 32 hex digits. 0xAB is negative where char is signed, so a conversion that
        // widened it with its sign would print extra F digits.
        parameters->sPrimaryBootLUN[0] = 0x01;
        parameters->sPrimaryBootLUN[15] = static_cast<char>(0xAB);
        Operations::publishControllerParameters(*controller, identify, parameters, "");
        EXPECT_EQ(controller.text(ATTR_NAME_BOOT_VOLUME_PRIMARY),
                  reported ? "010000000000000000000000000000AB" : absent);
        // Nothing was written to the secondary volume, yet it is published as 32 zeros: the flag
        // decides whether it appears, not its content.
        EXPECT_EQ(controller.text(ATTR_NAME_BOOT_VOLUME_SECONDARY),
                  reported ? "00000000000000000000000000000000" : absent);
    }
}

// A surface-status reply with the controller's surface-analysis record at the offset.
Common::copy_ptr<_SURFACE_STATUS> surfaceReply(uint32_t offset, uint32_t options, uint16_t priority, uint16_t delay)
{
    Common::copy_ptr<_SURFACE_STATUS> surface;
    surface->wSurfaceDelay = delay;
    surface->dwOffsetToControllerSurfaceAnalysis = offset;
    // Writes the record only where it lies wholly inside the reply, since copying it further would
    // overrun the structure. The offset is stored before this check, so the publishing code still
    // receives the bad value and has to reject it itself.
    if (offset == 0 || offset + sizeof(_SURFACE_ANALYSIS_SETTINGS) > sizeof(_SURFACE_STATUS))
        return surface;
    _SURFACE_ANALYSIS_SETTINGS record{};
    record.dwOptions = options;
    record.wSurfaceAnalysisPriority = priority;
    // Gives each day its own numbers, so that a shifted or swapped day shows. Day 0 is Sunday with
    // start 1 and duration 10; day 6 is Saturday with start 7 and duration 70.
    for (int day = 0; day < 7; ++day) {
        record.bExpectedIdleTimeStart[day] = static_cast<uint8_t>(day + 1);
        record.bExpectedIdleTimeDuration[day] = static_cast<uint8_t>(10 * (day + 1));
    }
    // Copied as bytes, because the offset is arbitrary and need not suit the alignment of the
    // record.
    std::memcpy(reinterpret_cast<unsigned char *>(surface.get()) + offset, &record, sizeof record);
    return surface;
}

TEST(SurfaceAnalysis, ScheduleAndDelaysFollowTheModeAndThePriority)
{
    struct Case {
        const char *name;
        bool scheduledController;
        uint32_t yetMoreFlags;
        uint32_t offset;
        uint32_t options;
        uint16_t priority;
        uint16_t delay;
        std::string priorityText, sundayStart, saturdayDuration, delayText, extended, aggressive;
    };
    // The plain delay is the reply's delay divided by ten without the remainder, so 25 gives 2 and
    // 1 gives 0, while the extended one keeps 25 or 1. A delay of 1 reads as aggressive and 25
    // does not. Priority 0 means disabled and drops schedule and plain delay, but options 0 makes
    // the priority idle and keeps the schedule. An offset of 0 or one too far into the reply is
    // treated as no record, which leaves the delays alone to be published.
    const Case cases[] = {
        {"not scheduled: delays only", false, 0, 1000, 1, 64, 25, absent, absent, absent, "2", "25",
         ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_FALSE},
        {"scheduled, medium", true, 0, 1000, 1, 64, 1, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM, "1", "70", "0", "1",
         ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_TRUE},
        {"scheduled, options 0 idles but keeps the schedule", true, 0, 1000, 0, 64, 25,
         ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE, "1", "70", "2", "25",
         ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_FALSE},
        {"scheduled, disabled: no schedule and no delays", true, 0, 1000, 1, 0, 25,
         ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED, absent, absent, absent, "EARLIER", "EARLIER"},
        {"no record offset", true, 0, 0, 1, 64, 25, absent, absent, absent, "2", "25",
         ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_FALSE},
        {"a record reaching past the reply is none", true, 0, 1530, 1, 64, 25, absent, absent, absent, "2", "25",
         ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_FALSE},
        {"no settings reported: all removed, nothing new", true, 1U << 11, 1000, 1, 64, 25, absent, absent, absent,
         absent, "EARLIER", "EARLIER"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        // Older values tell three outcomes apart: replaced, removed, and left alone. When analysis
        // is disabled or no settings are reported, the extended delay and the aggressive mode keep
        // "EARLIER" while the plain delay goes.
        for (const char *name : {ATTR_NAME_SURFACE_ANALYSIS_DELAY, ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED,
                                 ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE, ATTR_NAME_SURFACE_ANALYSIS_PRIORITY,
                                 ATTR_NAME_SUNDAY_SCHEDULE_START})
            controller.set(name, "EARLIER");
        // The schedule is published only for a controller that carries this private attribute.
        // Without it the record in the reply is passed over, although its offset is valid.
        if (c.scheduledController)
            controller.setPrivate(ATTR_NAME_ZQV_ENABLED, ATTR_VALUE_ZQV_ENABLED_TRUE);
        Common::copy_ptr<_IDENTIFY_CONTROLLER> identify = identifyWithDrives(1);
        identify->dwYetMoreControllerFlags = c.yetMoreFlags;
        Operations::publishSurfaceAnalysis(*controller, identify,
                                           surfaceReply(c.offset, c.options, c.priority, c.delay));
        EXPECT_EQ(controller.text(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY), c.priorityText);
        EXPECT_EQ(controller.text(ATTR_NAME_SUNDAY_SCHEDULE_START), c.sundayStart);
        // The last day of the week checks the far end of the seven-entry arrays, as the Sunday
        // start checks the near end.
        EXPECT_EQ(controller.text(ATTR_NAME_SATURDAY_SCHEDULE_DURATION), c.saturdayDuration);
        EXPECT_EQ(controller.text(ATTR_NAME_SURFACE_ANALYSIS_DELAY), c.delayText);
        EXPECT_EQ(controller.text(ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED), c.extended);
        EXPECT_EQ(controller.text(ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE), c.aggressive);
    }
}

} // namespace
