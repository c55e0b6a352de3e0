#include "operations/configuration/FilterConfigureUnusedSpace.h"

#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/FilterCreateLogicalDrive.h"

#include "schema/Vocabulary.h"

namespace Operations {

Core::FilterReturn FilterConfigureUnusedSpace::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer(ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE);
    for (const Core::DevicePtr &array : DevicesOfTypeBelow(device, ATTR_VALUE_TYPE_ARRAY)) {
        answer = FilterCreateLogicalDrive().Evaluate(array);
        if (answer.IsAvailable())
            return answer;
    }
    return answer;
}

} // namespace Operations
