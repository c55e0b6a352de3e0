#pragma once

#include "operations/configuration/EveryLogicalDriveSeen.h"

#include "core/AttributeSource.h"
#include "core/Capability.h"
#include "core/DevicePtr.h"
#include "core/FilterReturn.h"
#include "core/WriteLedger.h"

namespace Operations {

// What an offer (a capability a client is given) or a filter's answer was worked out from that was
// not read. Both are worked out from what discovery read and from reads made meanwhile; a value
// not read stands as 0, absent or FAILED, and what it decides would be left out, or refused for a
// lack, unsaid. Open one before the work starts:
// - an offer names the read on its root, as a write refused for it names it;
// - a filter that finds a lack (no space, no drive, no room for another) names the read instead.
// The read is the first a device refused since the watch opened (the request and its status), or
// else the first that discovery could not take below the device's controller and that a
// configuration write is refused for (EveryLogicalDriveSeen: "<read>: read failed"). Finding the
// latter walks the controller's tree.
class UnreadInOffer {
public:
    // Where the offer's write has a narrower gate, what it refuses on.
    using Gate = UnreadValueMark::Found (*)(const Core::DevicePtr &device);

    explicit UnreadInOffer(Core::DevicePtr device, Gate gate = FirstUnreadForWrites);
    UnreadInOffer(const UnreadInOffer &) = delete;
    UnreadInOffer &operator=(const UnreadInOffer &) = delete;

    // Names the read on the offer (ATTR_NAME_REFUSED_READ, ATTR_NAME_REFUSED_DEVICE); true when a
    // device refused it while the offer was worked out: the offer must then hold nothing that the
    // reply would have decided.
    bool NameOn(Core::AttributeSubscriber &offer) const;
    // Unavailable for the lack; where there is a read to name, unavailable for it instead: the
    // core's own reason (ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN) with the read and the device named.
    Core::FilterReturn Lack(const char *reason) const;

    // The same for a filter that judged an offer, which names its read itself.
    static Core::FilterReturn LackIn(const Core::AttributeSource &offer, const char *reason);
    // A filter's answer from an offer that gives its own reason to hold nothing
    // (ATTR_NAME_UNAVAILABLE_REASON, a lack), as LackIn; an offer that holds nothing for a read
    // refused while it was built is unavailable for that read. Available otherwise.
    static Core::FilterReturn AnswerOf(Core::Capability &offer);

private:
    Core::WriteLedger::Scope reads_;
    Core::DevicePtr device_;
    Gate gate_;
};

} // namespace Operations
