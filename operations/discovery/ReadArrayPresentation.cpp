/*
 * Turns an array's number into letters and publishes them on the array as its label.
 */
#include "operations/discovery/ReadArrayPresentation.h"

#include "operations/common/Vocabulary.h"

#include "foundation/NumberText.h"
#include "schema/Array.h"

#include <string>

namespace Operations {

Common::string ReadArrayPresentation::label(unsigned short number)
{
    constexpr unsigned LETTERS = 26;
    std::string letters;
    unsigned rest = number;
    for (;;) {
        letters.insert(letters.begin(), static_cast<char>('A' + rest % LETTERS));
        if (rest < LETTERS)
            break;
        // Subtracting one makes the next letter start at A instead of B: 26 gives A, then 26 / 26
        // - 1 = 0 gives A again, so AA. The break above leaves rest at 26 or more here, so it
        // cannot wrap below zero.
        rest = rest / LETTERS - 1;
    }
    return letters.c_str();
}

Core::OperationReturn ReadArrayPresentation::Visit(Schema::Array &array)
{
    if (!array.HasAttribute(ATTR_NAME_ARRAY_NUMBER))
        return Core::OperationReturn();
    unsigned short number = 0;
    Common::parseUInt16(number, array.GetAttribute(ATTR_NAME_ARRAY_NUMBER));
    PublishAttribute(array, Core::Attribute(ATTR_NAME_ARRAY_LABEL, label(number)));
    return Core::OperationReturn();
}

} // namespace Operations
