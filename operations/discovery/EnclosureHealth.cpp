/*
 * Translates the alarm bits of an enclosure into three texts and ranks those texts into one
 * status. The translating functions consult a valid bit before they read a status bit. The ranking
 * compares the texts rather than the bits, so it depends on the fields holding exactly the
 * vocabulary values used here.
 */
#include "operations/discovery/EnclosureHealth.h"

#include "operations/common/Vocabulary.h"

#include "commands/payloads/AlarmStructure.h"

namespace Operations {

namespace {

constexpr uint8_t FAN_BITS_VALID = 0x01;
constexpr uint8_t TEMPERATURE_BITS_VALID = 0x02;
constexpr uint8_t POWER_BIT_VALID = 0x08;

constexpr uint8_t FAN_FAILED = 0x01;
constexpr uint8_t POWER_REDUNDANCY_DEGRADED = 0x08;
constexpr uint8_t FAN_DEGRADED = 0x10;

// These bits belong to bTempStatus, whereas the fan and power bits above belong to bAlarmStatus;
// that is why 0x01 can stand for both a failed fan and a temperature warning.
constexpr uint8_t TEMPERATURE_WARNING = 0x01;
constexpr uint8_t TEMPERATURE_CRITICAL = 0x02;

Common::string fanText(const _ALARM_STRUCTURE &alarms)
{
    if (!(alarms.bValidAlarmBits & FAN_BITS_VALID))
        return Common::string();
    if (alarms.bAlarmStatus & FAN_DEGRADED)
        return ATTR_VALUE_FAN_STATUS_DEGRADED;
    if (alarms.bAlarmStatus & FAN_FAILED)
        return ATTR_VALUE_FAN_STATUS_FAILURE;
    return ATTR_VALUE_FAN_STATUS_OK;
}

Common::string powerText(const _ALARM_STRUCTURE &alarms)
{
    // Not redundant is no fault: status() does not look for this text, so it lowers nothing.
    if (!(alarms.bValidAlarmBits & POWER_BIT_VALID))
        return ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT;
    if (alarms.bAlarmStatus & POWER_REDUNDANCY_DEGRADED)
        return ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED;
    return ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT;
}

// A warning bit wins over the critical bit when a reply sets both.
Common::string temperatureText(const _ALARM_STRUCTURE &alarms)
{
    if (!(alarms.bValidAlarmBits & TEMPERATURE_BITS_VALID))
        return Common::string();
    if (alarms.bTempStatus & TEMPERATURE_WARNING)
        return ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION;
    if (alarms.bTempStatus & TEMPERATURE_CRITICAL)
        return ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION;
    return ATTR_VALUE_TEMPERATURE_STATUS_OK;
}

} // namespace

EnclosureHealth EnclosureHealth::fromAlarms(const _ALARM_STRUCTURE &alarms)
{
    // The order must follow the fields' declaration; all three are strings, so a swap would still
    // compile.
    return EnclosureHealth{fanText(alarms), powerText(alarms), temperatureText(alarms)};
}

const char *EnclosureHealth::status(const char *otherwise) const
{
    // A failed fan with a degraded power supply is critical, because this test comes first. The
    // power text alone can give no more than degraded.
    if (fan == ATTR_VALUE_FAN_STATUS_FAILURE || temperature == ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION)
        return ATTR_VALUE_STATUS_CRITICAL;
    if (fan == ATTR_VALUE_FAN_STATUS_DEGRADED || power == ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED ||
        temperature == ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION)
        return ATTR_VALUE_STATUS_DEGRADED;
    return otherwise;
}

} // namespace Operations
