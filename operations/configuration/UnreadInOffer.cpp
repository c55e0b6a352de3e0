/*
 * Links failed reads to the offers and filter answers that depended on them. A watch opened at
 * construction collects refused reads; when there are none, the gate is asked for a value that
 * discovery missed. The result is published as attributes, and those attributes then decide
 * whether a filter answer blames the read or the stated lack.
 */
#include "operations/configuration/UnreadInOffer.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/RefusedRead.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"

#include <utility>

namespace Operations {

UnreadInOffer::UnreadInOffer(Core::DevicePtr device, Gate gate) : device_(std::move(device)), gate_(gate)
{
}

bool UnreadInOffer::NameOn(Core::AttributeSubscriber &offer) const
{
    if (!reads_.Refused().empty()) {
        NameRefusal(reads_.Refused().front(), reads_.RefusingDevices().front(), offer);
        return true;
    }
    const UnreadValueMark::Found unread = gate_(device_);
    if (!unread.read.empty())
        NameUnread(unread.read, unread.device, offer);
    // A read missed by discovery is named too, but answers false: no device refused it during this
    // work.
    return false;
}

namespace {

// Unavailable for the read that the receiver names, where it names one.
void forTheRead(Core::FilterReturn &answer)
{
    if (answer.HasAttribute(ATTR_NAME_REFUSED_READ))
        answer.SetAvailable(false);
}

} // namespace

Core::FilterReturn UnreadInOffer::Lack(const char *reason) const
{
    Core::FilterReturn answer(reason);
    // The return value is not needed, because forTheRead goes by the published attribute, which
    // covers both kinds of read.
    NameOn(answer);
    forTheRead(answer);
    return answer;
}

Core::FilterReturn UnreadInOffer::LackIn(const Core::AttributeSource &offer, const char *reason)
{
    Core::FilterReturn answer(reason);
    for (const char *name : {ATTR_NAME_REFUSED_READ, ATTR_NAME_REFUSED_DEVICE})
        if (offer.HasAttribute(name))
            Core::AttributePublisher::PublishAttribute(answer, Core::Attribute(name, offer.GetAttribute(name)));
    forTheRead(answer);
    return answer;
}

Core::FilterReturn UnreadInOffer::AnswerOf(Core::Capability &offer)
{
    if (offer.HasAttribute(ATTR_NAME_UNAVAILABLE_REASON))
        return LackIn(offer, offer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str());
    // An offer that still has children stays available even when it names a refused read.
    if (offer.BeginChildren() == offer.EndChildren() && offer.HasAttribute(ATTR_NAME_REFUSED_READ))
        return LackIn(offer, ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
    return Core::FilterReturn();
}

} // namespace Operations
