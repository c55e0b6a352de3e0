/*
 * Puts the question of FilterCreateLogicalDrive to the arrays in turn and stops at the first that
 * takes a new drive.
 */
#include "operations/configuration/FilterConfigureUnusedSpace.h"

#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/FilterCreateLogicalDrive.h"
#include "operations/configuration/UnreadInOffer.h"

#include "schema/Vocabulary.h"

namespace Operations {

Core::FilterReturn FilterConfigureUnusedSpace::Evaluate(Core::DevicePtr device)
{
    const Core::DeviceList arrays = DevicesOfTypeBelow(device, ATTR_VALUE_TYPE_ARRAY);
    // Without this return the loop would not run, and the default answer would go back without a
    // reason.
    if (arrays.empty())
        return UnreadInOffer(device).Lack(ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE);
    Core::FilterReturn answer;
    for (const Core::DevicePtr &array : arrays) {
        // Each refusal replaces the one before, so with two refusing arrays the second one's
        // reason is returned.
        answer = FilterCreateLogicalDrive().Evaluate(array);
        if (answer.IsAvailable())
            return answer;
    }
    return answer;
}

} // namespace Operations
