/*
 * Builds a failed result and attaches a text that says which read went wrong.
 */
#include "operations/settings/UnreadRomTable.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"

#include <string>

namespace Operations {

Core::OperationReturn UnreadRomTable(const char *what)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    // The argument must not be null, since a std::string is built from it; "boot order" gives
    // "boot order: read failed".
    const std::string read = std::string(what) + ": read failed";
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_REFUSED_READ, read.c_str()));
    return result;
}

} // namespace Operations
