#pragma once

#include "foundation/String.h"

#include <cstdint>

struct _ALARM_STRUCTURE;

namespace Operations {

// The fan, power-supply and temperature texts of an enclosure as one bus reply reports them, and
// the overall status they give. A fan or temperature whose bits the reply marks invalid has the
// empty text; a power supply without a valid bit is not redundant.
struct EnclosureHealth {
    Common::string fan;
    Common::string power;
    Common::string temperature;

    static EnclosureHealth fromAlarms(const _ALARM_STRUCTURE &alarms);

    // Critical before degraded: a failed fan or a critical temperature is never shown as merely
    // degraded, also when the texts were merged from several positions of one enclosure.
    // Otherwise is the answer when nothing is wrong.
    const char *status(const char *otherwise) const;
};

} // namespace Operations
