/*
 * Builds the capability description of a firmware file argument. firmwareFileArgument makes the
 * argument and publishes its default value beneath it; firmwareFileCapability hangs such an
 * argument under a new root, for operations that take nothing else.
 */
#include "operations/flash/FirmwareFileArgument.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FlashVocabulary.h"

#include "core/CapabilityPublisher.h"
#include "core/Vocabulary.h"

namespace Operations {

Core::CapabilityPtr firmwareFileArgument()
{
    Core::CapabilityPtr file = argumentClass(ATTR_NAME_FIRMWARE_FILE_NAME, ATTR_VALUE_INSTANCE_TYPE_FILE,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Core::CapabilityPublisher::PublishCapability(file.get(), argumentValue(Core::AttributeValue(""), true));
    return file;
}

Core::CapabilityPtr firmwareFileCapability()
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPublisher::PublishCapability(root.get(), firmwareFileArgument());
    return root;
}

} // namespace Operations
