/*
 * Finds out in which form a storage system names its hosts, and checks and upper-cases an
 * identifier for that form. The bus type is read from the first array controller found, while the
 * SAS test is applied to the system itself; a null system, or one that meets neither test, gets
 * the text form.
 */
#include "operations/settings/HostIdentifierForm.h"

#include "operations/discovery/FilterSASControllerFeatures.h"

#include "core/DeviceFinder.h"
#include "schema/Vocabulary.h"

#include <cctype>

namespace Operations {
namespace {

constexpr int kBinaryDigits = 16;
constexpr int kLongestText = 16;

bool all(const Common::string &text, int (*test)(int))
{
    for (int at = 0; at < text.size(); ++at) {
        // The character tests are defined only for unsigned char values and EOF, so a negative
        // char must be converted first.
        if (test(static_cast<unsigned char>(text.c_str()[at])) == 0)
            return false;
    }
    return true;
}

} // namespace

Core::DevicePtr storageSystemController(const Core::DevicePtr &system)
{
    if (system.get() == nullptr)
        return system;
    Core::DeviceFinder finder(system);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

HostIdentifierForm hostIdentifierForm(const Core::DevicePtr &system)
{
    const Core::DevicePtr controller = storageSystemController(system);
    if (controller.get() != nullptr && controller->HasAttributeValue(ATTR_NAME_BUS_TYPE, ATTR_VALUE_BUS_TYPE_FIBRE))
        return HostIdentifierForm::FibreChannel;
    if (system.get() != nullptr && FilterSASControllerFeatures().Apply(system).IsAvailable())
        return HostIdentifierForm::Sas;
    return HostIdentifierForm::Text;
}

std::optional<Common::string> checkedIdentifier(const Common::string &text, HostIdentifierForm form)
{
    if (isBinary(form)) {
        if (text.size() != kBinaryDigits || !all(text, std::isxdigit))
            return std::nullopt;
        return text.toUpper();
    }
    // The empty text needs its own test, because a check of all characters succeeds when there are
    // none.
    if (text.empty() || text.size() > kLongestText || !all(text, std::isalnum))
        return std::nullopt;
    return text.toUpper();
}

} // namespace Operations
