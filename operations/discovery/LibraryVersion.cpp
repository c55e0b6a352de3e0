#include "operations/discovery/LibraryVersion.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "platform/ostrel/include/ostrel.h"

#include "foundation/TextUtilities.h"

namespace Operations {

void publishLibraryVersion(Core::Device &root)
{
    char version[32] = {};
    if (OstrelGetVersion(version, sizeof version) == 0)
        return;
    // A version that fills the buffer has no terminating zero; it is read no further.
    AttributeWriter(root).text(ATTR_NAME_OSTREL_VERSION, Common::fromFixedField(version, sizeof version));
}

} // namespace Operations
