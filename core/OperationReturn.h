#pragma once

#include "core/AttributePublisher.h"
#include "core/AttributeSource.h"

#include "foundation/Convertible.h"

namespace Core {

// The answer of every operation: attributes only, with ATTR_NAME_STATUS holding a status text.
// Results are built, never merged: assignment replaces every attribute. Only the exact text
// "ATTR_VALUE_STATUS_SUCCESS" is a success; a result without a status is not.
class OperationReturn : public AttributePublisher, public AttributeSource, public Common::Convertible {
public:
    // A success.
    OperationReturn();
    explicit OperationReturn(const Common::string &status);
    OperationReturn(const OperationReturn &other) = default;
    OperationReturn &operator=(const OperationReturn &other) = default;

    bool IsSuccess() const;
};

// Results in a list are told apart by their outcome only, whatever their statuses say.
bool operator==(const OperationReturn &left, const OperationReturn &right);

using OperationReturnList = Common::list<OperationReturn>;

} // namespace Core
