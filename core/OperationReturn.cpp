/*
 * Builds an operation's result around its status attribute: the default constructor passes the
 * success text to the other one, and IsSuccess, on which equality rests, reads that attribute
 * back.
 */
#include "core/OperationReturn.h"

#include "core/Vocabulary.h"

namespace Core {

OperationReturn::OperationReturn() : OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS))
{
}

OperationReturn::OperationReturn(const Common::string &status)
{
    SetAttribute(Attribute(ATTR_NAME_STATUS, AttributeValue(status)));
}

bool OperationReturn::IsSuccess() const
{
    return GetAttribute(ATTR_NAME_STATUS) == Common::string(ATTR_VALUE_STATUS_SUCCESS);
}

bool operator==(const OperationReturn &left, const OperationReturn &right)
{
    return left.IsSuccess() == right.IsSuccess();
}

} // namespace Core
