/*
 * Checks the text of each given argument and stops at the first that does not fit, handing back
 * that argument's name constant. Arguments that are not given are passed over, so an operation
 * with none of them is in range. Whole numbers, percentages and the ratio pair each have their own
 * small test, and percentages share one range check.
 */
#include "operations/settings/ControllerParameterArguments.h"

#include "operations/settings/CacheVocabulary.h"
#include "operations/settings/WriteManageControllerParameters.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/WeekdayScheduleNames.h"

#include <charconv>
#include <cstdint>

namespace Operations {
namespace {

constexpr uint64_t kMaxPostPromptTimeout = 255;
constexpr uint64_t kHoursOfADay = 24;

bool isPercent(double value)
{
    return value >= 0 && value <= 100; // false for a NaN too
}

bool isCacheRatio(const Common::string &text)
{
    const auto [read, write] = WriteManageControllerParameters::ParseCacheRatio(text);
    // Each part is tested as well as the sum, since -20 and 120 also add up to 100.
    return isPercent(read) && isPercent(write) && read + write == 100;
}

bool wholeNumberIn(const Core::DeviceOperation &operation, const char *name, uint64_t maximum)
{
    return wholeDecimal(operation.GetArgument(name).c_str(), maximum).has_value();
}

} // namespace

std::optional<double> readPercentOf(std::string_view text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The fixed format knows no exponent, so "5e1" stops at the "e" and is refused for its unread
    // rest; "25.5" is read to the end and accepted. An empty text fails with an error, and "-5" is
    // read but falls to the range check.
    if (error != std::errc() || stop != end || !isPercent(value))
        return std::nullopt;
    return value;
}

const char *controllerParameterOutOfRange(const Core::DeviceOperation &operation)
{
    if (operation.HasArgument(ATTR_NAME_POST_PROMPT_TIMEOUT) &&
        !wholeNumberIn(operation, ATTR_NAME_POST_PROMPT_TIMEOUT, kMaxPostPromptTimeout))
        return ATTR_NAME_POST_PROMPT_TIMEOUT;
    // Delays above their largest value are cut to it; a text that is no whole number is refused.
    for (const char *name : {ATTR_NAME_SURFACE_ANALYSIS_DELAY, ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED}) {
        // The largest 64-bit value as the limit leaves only the form of the number to be tested
        // here.
        if (operation.HasArgument(name) && !wholeNumberIn(operation, name, UINT64_MAX))
            return name;
    }
    for (int day = 0; day < 7; ++day) {
        for (const char *name : {scheduleStartNames[day], scheduleDurationNames[day]}) {
            if (operation.HasArgument(name) && !wholeNumberIn(operation, name, kHoursOfADay))
                return name;
        }
    }
    if (operation.HasArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT)) {
        if (!readPercentOf(operation.GetArgument(ATTR_NAME_CACHE_RATIO_READ_PERCENT).c_str()))
            return ATTR_NAME_CACHE_RATIO_READ_PERCENT;
        // A given read percentage decides alone: a cache-ratio text beside it is not looked at.
        return nullptr;
    }
    if (operation.HasArgument(ATTR_NAME_CACHE_RATIO) && !isCacheRatio(operation.GetArgument(ATTR_NAME_CACHE_RATIO)))
        return ATTR_NAME_CACHE_RATIO;
    return nullptr;
}

} // namespace Operations
