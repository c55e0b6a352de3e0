/*
 * Changes a controller's cache split, expand and rebuild priorities, prompt timeout and surface
 * analysis in one operation. GetCapability builds the arguments from what the device and its first
 * array controller report. For a change, visit checks the ranges, reads the cache and parameter
 * records, and passes them with one shared result to the helpers, which edit the fields that have
 * arguments and write the record back. Surface analysis takes one of two routes, depending on
 * whether its priority is among the arguments. The helpers rely on the range check having run, as
 * some of them unwrap converted numbers without testing them.
 */
#include "operations/settings/WriteManageControllerParameters.h"

#include "operations/settings/CacheVocabulary.h"
#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/ControllerParameterArguments.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArgumentNumber.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/WeekdayScheduleNames.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "commands/payloads/SurfaceAnalysisSettings.h"
#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Operations {
namespace {

constexpr uint32_t kSplitCacheFlag = 0x2000; // of dwEvenMoreControllerFlags
// The high and medium values are shared by the expand and rebuild bytes and by the
// surface-analysis priority.
constexpr unsigned char kHighPriority = 118;
constexpr unsigned char kMediumPriority = 64;
// Low must differ from 0 here, because changeSurfaceAnalysis takes a priority of 0 to mean that no
// weekly schedule applies. For the expand and rebuild priorities low is simply 0.
constexpr unsigned short kLowSurfacePriority = 1;
constexpr uint32_t kScheduledOptions = 3;
constexpr unsigned short kMaxSurfaceDelay = 30;
constexpr unsigned short kMaxExtendedSurfaceDelay = 300;
// The plain delay is multiplied by this before it is written, while the extended delay is written
// as given. The two maxima therefore meet: 30 times 10 is 300.
constexpr unsigned short kSurfaceDelayScale = 10;
constexpr unsigned char kNoValue = 255; // a weekday value the device does not report
// Parameters of the two surface writes: 1 goes with the full status record, 0 with the record that
// holds just a delay.
constexpr uint32_t kSurfaceStatusParameter = 1;
constexpr uint32_t kSurfaceDelayParameter = 0;
// ParseCacheRatio skips this many characters without comparing them, so the number must follow any
// change to the prefix.
constexpr std::size_t kCacheRatioPrefixLength = 23; // "ATTR_VALUE_CACHE_RATIO_"

class WriteManageControllerParametersFilter : public Core::Filter {
public:
    // A remote controller is turned away before its place in the configuration order is
    // considered, and so gets the not-applicable reason.
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return configuredControllerInOrder(device);
    }
};

// An open range of numbers, its bounds as decimal text.
Core::CapabilityPtr boundedArgument(const char *name, const char *instanceType, unsigned maximum, unsigned minimum)
{
    Core::CapabilityPtr argument =
        argumentClass(name, instanceType, ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Core::AttributePublisher::PublishAttribute(argument.get(),
                                               Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(maximum)));
    Core::AttributePublisher::PublishAttribute(argument.get(),
                                               Core::Attribute(ATTR_NAME_MINIMUM_VALUE, Common::toString(minimum)));
    return argument;
}

// A listed value, current where the device's attribute of the argument's name holds it.
Core::CapabilityPtr listedValue(const Core::Device &device, const char *name, const char *value, bool isDefault)
{
    return argumentValue(value, isDefault, device.HasAttributeValue(name, value));
}

// The expand or rebuild priority: high, medium (the default) and low.
Core::CapabilityPtr priorityArgument(const Core::Device &device, const char *name, const char *high, const char *medium,
                                     const char *low)
{
    Core::CapabilityPtr argument = closedTextArgument(name);
    // Comparing the pointers is enough to find the default, since the loop runs over the very
    // pointers that were passed in.
    for (const char *value : {high, medium, low})
        Core::CapabilityPublisher::PublishCapability(argument.get(), listedValue(device, name, value, value == medium));
    return argument;
}

// The comparison is on text: an absent attribute and exactly "0" count as zero, while any other
// text, an empty one included, counts as non-zero.
bool reportsNonZero(const Core::Device &device, const char *name)
{
    return device.HasAttribute(name) && device.GetAttribute(name) != "0";
}

// A percentage cut toward zero to a whole 16-bit number; what lies outside reads as 0.
unsigned short wholePercent(double percent)
{
    // The test comes before the cast because converting a double that does not fit is undefined.
    // 87.5 becomes 87, -0.5 becomes 0, and a value that is not a number fails both comparisons and
    // gives 0.
    return percent > -1 && percent < 65536 ? static_cast<unsigned short>(percent) : 0;
}

// The delay rule of both delay classes: the device's value (when it differs) as current, the
// default text as default.
void addDelayValues(const Core::CapabilityPtr &argument, const Core::Device &device, const char *name,
                    const char *defaultText, bool absentMeansDefault)
{
    // With the flag set, an absent attribute yields the default alone and no current value.
    // GetCapability sets it when it has tested for the priority attribute and not for the delay.
    if (absentMeansDefault && !device.HasAttribute(name)) {
        Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(defaultText, true));
        return;
    }
    const Common::string text = device.GetAttribute(name);
    // Equal texts share one entry that is both default and current. A device that reports 5
    // against a default of 3 gets two entries, 5 as current and 3 as default.
    if (text == defaultText) {
        Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(defaultText, true, true));
        return;
    }
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(text, false, true));
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(defaultText, true));
}

// A delay argument, a whole number once the range check has passed, cut to the largest value.
unsigned short delayArgument(const Core::DeviceOperation &operation, const char *name, unsigned short maximum)
{
    // Text that is no whole decimal number gives 0. The limit is applied in 64 bits, before the
    // cast: 65537 with a maximum of 30 becomes 30, where casting first would have turned it into
    // 1.
    const uint64_t delay = wholeDecimal(operation.GetArgument(name).c_str(), UINT64_MAX).value_or(0);
    return static_cast<unsigned short>(std::min<uint64_t>(delay, maximum));
}

bool surfaceAnalysisNeedsUpdate(const Core::Device &device)
{
    return device.HasPrivateAttributeValue(ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE,
                                           ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE);
}

Core::CapabilityPtr plainDelayArgument(const Core::Device &device, bool absentMeansDefault)
{
    Core::CapabilityPtr delay =
        boundedArgument(ATTR_NAME_SURFACE_ANALYSIS_DELAY, ATTR_VALUE_INSTANCE_TYPE_TIME, kMaxSurfaceDelay, 0);
    // The defaults 15 and 3 are a tenth of those in extendedDelayArgument, 150 and 30, in line
    // with kSurfaceDelayScale. Change them in pairs, so that both arguments keep proposing the
    // same delay.
    addDelayValues(delay, device, ATTR_NAME_SURFACE_ANALYSIS_DELAY, surfaceAnalysisNeedsUpdate(device) ? "15" : "3",
                   absentMeansDefault);
    return delay;
}

Core::CapabilityPtr extendedDelayArgument(const Core::Device &device)
{
    Core::CapabilityPtr delay = boundedArgument(ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED,
                                                ATTR_VALUE_INSTANCE_TYPE_TIME, kMaxExtendedSurfaceDelay, 0);
    addDelayValues(delay, device, ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED,
                   surfaceAnalysisNeedsUpdate(device) ? "150" : "30", false);
    return delay;
}

// Text that is neither the high nor the medium value gives 0, so low needs no case of its own and
// unknown text is treated as low.
unsigned char priorityByte(const Common::string &value, const char *high, const char *medium)
{
    if (value == high)
        return kHighPriority;
    return value == medium ? kMediumPriority : 0;
}

// The surface-analysis priority and whether it runs on the weekly schedule (options 3) or only
// while idle (options 0). Any other value, the disabled one among them, is priority 0, options 3.
struct SurfacePriority {
    const char *value;
    unsigned short priority;
    uint32_t options;
};

const SurfacePriority surfacePriorities[] = {
    {ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH, kHighPriority, kScheduledOptions},
    {ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM, kMediumPriority, kScheduledOptions},
    {ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW, kLowSurfacePriority, kScheduledOptions},
    {ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE, 0, 0},
};

// The controller's settings record inside the sensed surface status. The offset comes from the
// controller, so a record that does not lie wholly inside the reply counts as none.
_SURFACE_ANALYSIS_SETTINGS *surfaceSettings(const Common::copy_ptr<_SURFACE_STATUS> &status)
{
    // The offset is widened to 64 bits so that adding the record size cannot wrap around. An
    // offset close to the 32-bit limit would otherwise give a small sum and pass the length test.
    const uint64_t offset = status->dwOffsetToControllerSurfaceAnalysis;
    if (offset == 0 || offset + sizeof(_SURFACE_ANALYSIS_SETTINGS) > status.length())
        return nullptr;
    // The pointer leads into the storage of status and owns nothing. It is usable only while that
    // payload lives, and an edit through it changes the reply itself, which is how
    // changeSurfaceAnalysis gets its changes into the record it sends back.
    return reinterpret_cast<_SURFACE_ANALYSIS_SETTINGS *>(reinterpret_cast<unsigned char *>(status.get()) + offset);
}

// The write share of the cache in the reply's memory units. The sizes count units of 2 to the
// shift factor; the share is taken of the memory in bytes and cut back to whole units. The shift
// never passes the width of the 32-bit total it scales.
unsigned short writeCacheSize(const _CACHE_CONFIG_STATUS &cache, double writePercent)
{
    // The remainder keeps the shift between 0 and 31, so a factor of 33 acts like 1.
    const unsigned shift = cache.bMemorySizeShiftFactor % 32;
    // The total is widened before the shift: 16 bits moved by up to 31 places need as many as 47.
    const uint64_t total = uint64_t{cache.wTotalMemorySize} << shift;
    // For 205 units, a shift of 10 and 25 percent, the total is 209920 bytes and the share 52480;
    // shifted back, that is 51.25 units, cut to 51.
    const auto share = static_cast<uint64_t>(static_cast<double>(total) * writePercent / 100);
    return static_cast<unsigned short>(share >> shift);
}

// Asks the controller itself through an identify command instead of using the attribute in the
// tree. A failed command also gives false, so false alone does not prove that the cache is not
// split; the outcome of the command is reported through result.
bool hasSplitCache(BMICDevice &device, Core::OperationReturn &result)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    return runBmicCommand(identify, &device, result) && result.IsSuccess() &&
           (identify.payload()->dwEvenMoreControllerFlags & kSplitCacheFlag) != 0;
}

// Builds a fresh result in place of the one visit has been filling, so that the refusal carries
// the failed status together with its reason.
Core::OperationReturn splitCacheRefusal()
{
    Core::OperationReturn failed{Common::string(ATTR_VALUE_STATUS_FAILED)};
    Core::AttributePublisher::PublishAttribute(
        &failed,
        Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_SPLIT_CACHE));
    return failed;
}

} // namespace

WriteManageControllerParameters::WriteManageControllerParameters() : Core::DeviceOperation(7)
{
}

Common::string WriteManageControllerParameters::GetName()
{
    return OPERATION_WRITE_MANAGE_CONTROLLER_PARAMETERS;
}

int WriteManageControllerParameters::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageControllerParameters::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageControllerParametersFilter());
}

// Splits a ratio value into its read and write percentages: ATTR_VALUE_CACHE_RATIO_25_75 gives 25
// and 75. Text no longer than the prefix gives 0 for both. The number is cut at the first
// underscore after the prefix, so a percentage may contain a decimal point.
std::pair<double, double> WriteManageControllerParameters::ParseCacheRatio(const Common::string &text)
{
    const std::string_view whole(text.c_str());
    if (whole.size() <= kCacheRatioPrefixLength)
        return {0, 0};
    const std::string_view rest = whole.substr(kCacheRatioPrefixLength);
    const std::size_t underscore = rest.find('_');
    // Both parts are copied into strings because the parser is given a terminated text, and a
    // slice from the middle of the value has no terminator of its own. Without an underscore the
    // whole rest is the read part.
    const std::string read(rest.substr(0, underscore));
    const std::string write(underscore == std::string_view::npos ? std::string_view() : rest.substr(underscore + 1));
    return {Common::parseDouble(Common::string(read.c_str())), Common::parseDouble(Common::string(write.c_str()))};
}

// Gives the share of the cache that is backed by battery, which sets the limits for the read
// percentage. It is empty when the sizes make no sense, and cacheRatioArgument then offers no
// ratio at all.
std::optional<double> WriteManageControllerParameters::BatteryBackedCachePercent(const Core::Device &controller)
{
    const auto total = static_cast<uint32_t>(Common::toInt32(controller.GetAttribute(ATTR_NAME_CACHE_SIZE_TOTAL)));
    const auto nonBacked =
        static_cast<uint32_t>(Common::toInt32(controller.GetAttribute(ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC)));
    // Tested before the arithmetic: a total of 0 would be divided by, and a larger unbacked size
    // would wrap the unsigned subtraction. The test also precedes the no-battery case, so unusable
    // sizes give no answer there either.
    if (total == 0 || nonBacked > total)
        return std::nullopt;
    if (controller.HasAttributeValue(ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED))
        return 100.0;
    // A total of 1024 with 256 unbacked gives 75. The cast to double comes before the division,
    // which would otherwise be cut to 0 for any partly backed cache.
    return static_cast<double>(total - nonBacked) / total * 100;
}

// Adds one day's start hour and duration as two arguments below a priority value. Each gets a
// single entry, the device's current value, which is marked as default only if it equals the
// default.
void WriteManageControllerParameters::AddDaySchedule(const Core::CapabilityPtr &parent, const Core::Device &device,
                                                     const char *startName, const char *durationName)
{
    unsigned char start = kNoValue;
    unsigned char duration = kNoValue;
    if (device.HasAttribute(startName))
        start = Common::toUInt8(device.GetAttribute(startName));
    if (device.HasAttribute(durationName))
        duration = Common::toUInt8(device.GetAttribute(durationName));
    const auto hour = [](unsigned char value) { return Core::AttributeValue(Common::toString(value)); };

    Core::CapabilityPtr startClass = boundedArgument(startName, ATTR_VALUE_INSTANCE_TYPE_NUMERIC, 24, 0);
    PublishCapability(parent.get(), startClass);
    // An unreported start is shown as 0 and is then both current and default, because 0 is the
    // default start.
    PublishCapability(startClass.get(), start == kNoValue ? argumentValue(hour(0), true, true)
                                                          : argumentValue(hour(start), start == 0, true));
    Core::CapabilityPtr durationClass = boundedArgument(durationName, ATTR_VALUE_INSTANCE_TYPE_TIME, 24, 0);
    PublishCapability(parent.get(), durationClass);
    // An unreported duration is shown as 0 too, but not as default: the default duration is 24. So
    // start 0 with duration 24 is the day on which both entries are defaults.
    PublishCapability(durationClass.get(), duration == kNoValue ? argumentValue(hour(0), false, true)
                                                                : argumentValue(hour(duration), duration == 24, true));
}

// Returns a null pointer when the ratio cannot be offered, and GetCapability then leaves the
// argument out. Device supplies the current and default ratios, controller the facts about the
// cache hardware.
Core::CapabilityPtr WriteManageControllerParameters::cacheRatioArgument(const Core::Device &device,
                                                                        const Core::Device &controller)
{
    // The split-cache attribute must be present and false; a controller that does not report it is
    // treated like one that has a split cache.
    if (!controller.HasPrivateAttributeValue(ATTR_NAME_HAS_SPLITCACHE, ATTR_VALUE_HAS_SPLITCACHE_FALSE) ||
        !controller.HasAttributeValue(ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE))
        return Core::CapabilityPtr();
    // The write cache needs some backing to be worth dividing: either a battery pack is counted,
    // or the controller has its no-battery write cache enabled.
    if (!reportsNonZero(controller, ATTR_NAME_BATTERY_PACK_COUNT) &&
        !controller.HasAttributeValue(ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED))
        return Core::CapabilityPtr();
    const std::optional<double> backed = BatteryBackedCachePercent(controller);
    if (!backed)
        return Core::CapabilityPtr();
    const unsigned short defaultRead =
        wholePercent(ParseCacheRatio(device.GetPrivateAttribute(ATTR_NAME_DEFAULT_CACHE_RATIO).toString()).first);
    const unsigned short currentRead = wholePercent(ParseCacheRatio(device.GetAttribute(ATTR_NAME_CACHE_RATIO)).first);

    // The backed share is the upper limit and its complement the lower one: 75 percent backed
    // gives a range of 25 to 75, and a fully backed cache gives 0 to 100.
    Core::CapabilityPtr argument = boundedArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT, ATTR_VALUE_INSTANCE_TYPE_BLOCK,
                                                   wholePercent(*backed), wholePercent(100 - *backed));
    // The later test wins: the step is 5 by default, 10 for a remote controller, and 50 with the
    // alternate algorithm, whether the controller is remote or not.
    unsigned short step = 5;
    if (controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        step = 10;
    if (controller.HasPrivateAttributeValue(ATTR_NAME_ALTERNATE_QEV_CACHE_ALGORITHM,
                                            ATTR_VALUE_ALTERNATE_QEV_CACHE_ALGORITHM_TRUE))
        step = 50;
    Core::AttributePublisher::PublishAttribute(
        argument.get(), Core::Attribute(ATTR_NAME_CACHE_RATIO_INCREMENT, Core::AttributeValue(step)));
    PublishCapability(argument.get(), argumentValue(Common::toString(currentRead), false, true));
    PublishCapability(argument.get(), argumentValue(Common::toString(defaultRead), true));
    return argument;
}

// Nests the dependent arguments below the priority values that use them. High, medium and low
// carry a weekly schedule and the delay, idle carries the delay alone, and disabled carries
// nothing. This matches changeSurfaceAnalysis, which clears the schedule for idle and disabled and
// ignores the delay argument for disabled.
Core::CapabilityPtr WriteManageControllerParameters::surfacePriorityArgument(const Core::Device &device,
                                                                             const Core::CapabilityPtr &delay)
{
    const char *name = ATTR_NAME_SURFACE_ANALYSIS_PRIORITY;
    Core::CapabilityPtr argument = closedTextArgument(name);
    for (const char *value : {ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM,
                              ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW}) {
        Core::CapabilityPtr instance = listedValue(device, name, value, false);
        // The remainder turns day 7 into index 0, where the name arrays keep Sunday, so the week
        // is published from index 1 to 6 and then 0.
        for (int day = 1; day <= 7; ++day) // Monday first, Sunday last
            AddDaySchedule(instance, device, scheduleStartNames[day % 7], scheduleDurationNames[day % 7]);
        PublishCapability(instance.get(), delay);
        PublishCapability(argument.get(), instance);
    }
    Core::CapabilityPtr idle = listedValue(device, name, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE, true);
    PublishCapability(idle.get(), delay);
    PublishCapability(argument.get(), idle);
    PublishCapability(argument.get(), listedValue(device, name, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED, false));
    return argument;
}

Core::CapabilityPtr WriteManageControllerParameters::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    // Without an array controller at or below the device nothing decides the cache arguments, so
    // they are left out; the rest comes from the device itself.
    if (const Core::Device *controller = firstArrayControllerAtOrBelow(*device)) {
        const Core::CapabilityPtr ratio = cacheRatioArgument(*device, *controller);
        if (ratio.get() != nullptr)
            PublishCapability(root.get(), ratio);
        // The expand priority is offered when the controller reports either a transformation cache
        // or a battery-backed cache of non-zero size; one of the two is enough.
        if (reportsNonZero(*controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE) ||
            reportsNonZero(*controller, ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC))
            PublishCapability(root.get(),
                              priorityArgument(*device, ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_HIGH,
                                               ATTR_VALUE_EXPAND_PRIORITY_MEDIUM, ATTR_VALUE_EXPAND_PRIORITY_LOW));
    }
    PublishCapability(root.get(),
                      priorityArgument(*device, ATTR_NAME_REBUILD_PRIORITY, ATTR_VALUE_REBUILD_PRIORITY_HIGH,
                                       ATTR_VALUE_REBUILD_PRIORITY_MEDIUM, ATTR_VALUE_REBUILD_PRIORITY_LOW));
    // The limit of 255 is the largest value the timeout's single byte can hold in
    // changeParameters.
    Core::CapabilityPtr timeout = boundedArgument(ATTR_NAME_POST_PROMPT_TIMEOUT, ATTR_VALUE_INSTANCE_TYPE_TIME, 255, 0);
    PublishCapability(timeout.get(), argumentValue(device->GetAttribute(ATTR_NAME_POST_PROMPT_TIMEOUT), false, true));
    PublishCapability(timeout.get(), argumentValue("15", true));
    PublishCapability(root.get(), timeout);
    // The two branches mirror the routes in visit. A device that reports a priority gets the delay
    // nested below the priority values; one that reports just a delay gets the plain and extended
    // delays as arguments of their own.
    if (device->HasAttribute(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY)) {
        PublishCapability(root.get(), surfacePriorityArgument(*device, plainDelayArgument(*device, true)));
    } else if (device->HasAttribute(ATTR_NAME_SURFACE_ANALYSIS_DELAY)) {
        PublishCapability(root.get(), plainDelayArgument(*device, false));
        PublishCapability(root.get(), extendedDelayArgument(*device));
    }
    return root;
}

Core::OperationReturn WriteManageControllerParameters::Visit(Schema::StorageSystem &storageSystem)
{
    return visit(storageSystem);
}

Core::OperationReturn WriteManageControllerParameters::Visit(Schema::ArrayController &controller)
{
    return visit(controller);
}

Core::OperationReturn WriteManageControllerParameters::visit(BMICDevice &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Must stay ahead of everything else: it rejects a bad argument before a command is sent, and
    // the helpers convert the same arguments later without checking them again.
    if (const char *invalid = controllerParameterOutOfRange(*this)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, invalid, result);
        return result;
    }
    const bool changesCacheRatio =
        HasArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT) || HasArgument(ATTR_NAME_CACHE_RATIO);
    // The identify command is spent only when a cache argument is present. A split cache refuses
    // the whole operation, so the other arguments are not applied either and nothing has been
    // written by then.
    if (changesCacheRatio && hasSplitCache(device, result))
        return splitCacheRefusal();
    // Both records are read before the first write. The helpers change single fields and send the
    // records back, so the fields without an argument keep the values the controller reported.
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> cache(0, 0);
    SenseControllerCommand<SenseControllerParametersTrait> parameters(0, 0);
    runBmicCommand(cache, &device, result);
    runBmicCommand(parameters, &device, result);
    if (changesCacheRatio)
        changeCacheRatio(device, cache.payload(), result);
    changeParameters(device, parameters.payload(), result);
    // With a priority, the delay is written as part of the surface status record. Without one, it
    // goes out as a record of its own and the schedule is not touched.
    if (HasArgument(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY))
        changeSurfaceAnalysis(device, result);
    else
        changeSurfaceDelay(device, result);
    return result;
}

void WriteManageControllerParameters::changeCacheRatio(BMICDevice &device, Common::copy_ptr<_CACHE_CONFIG_STATUS> cache,
                                                       Core::OperationReturn &result)
{
    // Covers a failure in reading the records as well; editing a reply that was not properly
    // filled would send meaningless sizes to the controller.
    if (!result.IsSuccess())
        return;
    std::pair<double, double> percents;
    // The read percentage takes precedence when both arguments are present, and the write share is
    // then whatever remains of 100.
    if (HasArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT)) {
        // Unwrapped without a test, so this line depends on the range check at the start of visit.
        const double read = *readPercentOf(GetArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT).c_str());
        percents = {read, 100 - read};
    } else {
        percents = ParseCacheRatio(GetArgument(ATTR_NAME_CACHE_RATIO));
    }
    cache->wWriteCacheSize = writeCacheSize(*cache, percents.second);
    const unsigned short written = cache->wWriteCacheSize;
    // Reading gets what writing leaves, including the unit fraction cut off in writeCacheSize: of
    // 205 units with 25 percent for writing, 51 go to writing and 154 to reading, and none are
    // lost. A read share of 0 is written as 0 and not as the remainder; otherwise a ratio that
    // parsed as 0 and 0 would give the whole cache to reading.
    cache->wReadCacheSize = percents.first > 0 ? static_cast<unsigned short>(cache->wTotalMemorySize - written) : 0;
    SetControllerCommand<SetControllerCacheConfigStatusTrait> set(cache, 0, 0);
    runBmicCommand(set, &device, result);
}

void WriteManageControllerParameters::changeParameters(BMICDevice &device,
                                                       Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters,
                                                       Core::OperationReturn &result)
{
    const bool timeout = HasArgument(ATTR_NAME_POST_PROMPT_TIMEOUT);
    const bool expand = HasArgument(ATTR_NAME_EXPAND_PRIORITY);
    const bool rebuild = HasArgument(ATTR_NAME_REBUILD_PRIORITY);
    // Nothing is written when none of the three arguments is present, which spares the controller
    // a write of unchanged parameters.
    if (!result.IsSuccess() || !(timeout || expand || rebuild))
        return;
    // The value call throws on an empty optional, so a timeout that is not a number from 0 to 255
    // has to be stopped by the range check in visit.
    if (timeout)
        parameters->bPOSTPromptTimeout = static_cast<unsigned char>(
            wholeDecimal(GetArgument(ATTR_NAME_POST_PROMPT_TIMEOUT).c_str(), UINT8_MAX).value());
    if (expand)
        parameters->bExpandPriority = priorityByte(GetArgument(ATTR_NAME_EXPAND_PRIORITY),
                                                   ATTR_VALUE_EXPAND_PRIORITY_HIGH, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM);
    if (rebuild)
        parameters->bRebuildPriority =
            priorityByte(GetArgument(ATTR_NAME_REBUILD_PRIORITY), ATTR_VALUE_REBUILD_PRIORITY_HIGH,
                         ATTR_VALUE_REBUILD_PRIORITY_MEDIUM);
    SetControllerCommand<SetControllerParametersTrait> set(parameters, 0, 0);
    runBmicCommand(set, &device, result);
}

void WriteManageControllerParameters::changeSurfaceAnalysis(BMICDevice &device, Core::OperationReturn &result)
{
    // The sense reports into the result like every other command: after a failed sense there is
    // no record to edit, and nothing is written.
    SenseControllerCommand<SenseSurfaceStatusTrait> sense(0, 0);
    if (!runBmicCommand(sense, &device, result) || !result.IsSuccess())
        return;
    // From here on settings and status are two views of the same sensed reply: the first is the
    // record at the reported offset, the second the header that contains the offset.
    _SURFACE_ANALYSIS_SETTINGS *settings = surfaceSettings(sense.payload());
    // A reply without a usable settings record ends the change here; no surface command is
    // written, and result stays as the sense left it.
    if (settings == nullptr)
        return;
    _SURFACE_STATUS &status = *sense.payload();
    const Common::string value = GetArgument(ATTR_NAME_SURFACE_ANALYSIS_PRIORITY);
    // The disabled case is filled in first and stands if no row matches. A matching row then
    // replaces priority and options, which is why the disabled value is not in the table.
    settings->dwOptions = kScheduledOptions;
    settings->wSurfaceAnalysisPriority = 0;
    settings->bNextScanFrequency = 1;
    for (const SurfacePriority &row : surfacePriorities) {
        if (value == row.value) {
            settings->wSurfaceAnalysisPriority = row.priority;
            settings->dwOptions = row.options;
        }
    }
    // Disabled ignores the delay argument and writes 30 as it stands, with an idle delay of 0. For
    // the other values the argument is scaled and used for both fields, so a delay of 15 is
    // written as 150.
    unsigned short delay = kMaxSurfaceDelay;
    unsigned short idleDelay = 0;
    if (value != ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED) {
        delay = static_cast<unsigned short>(delayArgument(*this, ATTR_NAME_SURFACE_ANALYSIS_DELAY, kMaxSurfaceDelay) *
                                            kSurfaceDelayScale);
        idleDelay = delay;
    }
    status.wSurfaceDelay = delay;
    settings->wConcurrentIdleDelay = idleDelay;
    // Derived from the priority and not from the options, because disabled has the scheduled
    // options but priority 0. High, medium and low count as scheduled, idle and disabled do not.
    const bool scheduled = settings->wSurfaceAnalysisPriority != 0;
    // The record's day arrays are indexed exactly like the name arrays, so the two orders have to
    // agree.
    for (int day = 0; day < 7; ++day) {
        uint8_t &start = settings->bExpectedIdleTimeStart[day];
        uint8_t &duration = settings->bExpectedIdleTimeDuration[day];
        if (!scheduled) {
            start = 0;
            duration = 0;
            continue;
        }
        // A day without an argument keeps the hour the controller reported, so a caller can change
        // one day and leave the rest of the week alone.
        if (HasArgument(scheduleStartNames[day]))
            start = Common::toUInt8(GetArgument(scheduleStartNames[day]));
        if (HasArgument(scheduleDurationNames[day]))
            duration = Common::toUInt8(GetArgument(scheduleDurationNames[day]));
    }
    // Sends the sensed reply back with the edits made in place, so the delay in the header and the
    // settings record arrive in one write.
    SetControllerCommand<SetSurfaceStatusTrait> set(sense.payload(), kSurfaceStatusParameter, 0);
    runBmicCommand(set, &device, result);
}

void WriteManageControllerParameters::changeSurfaceDelay(BMICDevice &device, Core::OperationReturn &result)
{
    unsigned short delay = 0;
    // The extended delay wins when both are present. It is written unscaled and the plain one
    // times 10, so an extended 45 is stored as 45 and a plain 3 as 30; the extended argument thus
    // allows steps a tenth the size.
    if (HasArgument(ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED)) {
        delay = delayArgument(*this, ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, kMaxExtendedSurfaceDelay);
    } else if (HasArgument(ATTR_NAME_SURFACE_ANALYSIS_DELAY)) {
        delay = static_cast<unsigned short>(delayArgument(*this, ATTR_NAME_SURFACE_ANALYSIS_DELAY, kMaxSurfaceDelay) *
                                            kSurfaceDelayScale);
    } else {
        // Without a delay argument no record is sent. A delay of 0 that was given explicitly does
        // not end here and is written.
        return;
    }
    Common::copy_ptr<_SURFACE_DELAY> record;
    record->wDelay = delay;
    SetControllerCommand<SetSurfaceAnalysisDelayTrait> set(record, kSurfaceDelayParameter, 0);
    runBmicCommand(set, &device, result);
}

} // namespace Operations
