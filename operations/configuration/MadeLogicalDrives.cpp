/*
 * Keeps a list of drive numbers without duplicates: Note splits the comma-separated text of an
 * answer into it, and Name joins it again and publishes it on another answer.
 */
#include "operations/configuration/MadeLogicalDrives.h"

#include "core/AttributePublisher.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <string>

namespace Operations {
namespace {

constexpr char kSeparator[] = ", ";

} // namespace

void MadeLogicalDrives::Note(const Core::OperationReturn &answer)
{
    if (!answer.HasAttribute(ATTR_NAME_DRIVE_NUMBER))
        return;
    const std::string named = answer.GetAttribute(ATTR_NAME_DRIVE_NUMBER).c_str();
    // For "1, 2" the first pass takes "1" and moves start to 3, the second takes "2" and moves
    // start to 6, past the length of 4, which ends the loop. A missing separator makes end the
    // text's length.
    for (std::size_t start = 0; start <= named.size();) {
        const std::size_t end = std::min(named.find(kSeparator, start), named.size());
        const Common::string number(named.substr(start, end - start).c_str());
        if (!number.empty() && std::find(numbers_.begin(), numbers_.end(), number) == numbers_.end())
            numbers_.push_back(number);
        start = end + sizeof kSeparator - 1;
    }
}

void MadeLogicalDrives::Name(Core::OperationReturn &answer) const
{
    if (numbers_.empty())
        return;
    Common::string text;
    for (const Common::string &number : numbers_)
        text += (text.empty() ? "" : kSeparator) + number;
    Core::AttributePublisher::PublishAttribute(answer, Core::Attribute(ATTR_NAME_DRIVE_NUMBER, text));
}

} // namespace Operations
