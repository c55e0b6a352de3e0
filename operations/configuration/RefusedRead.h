#pragma once

#include "core/OperationReturn.h"
#include "foundation/String.h"

namespace Operations {

// Fails the result naming the read that discovery could not take ("<unread>: read failed" in
// ATTR_NAME_REFUSED_READ) and asks for the tree to be read again once the operation is over;
// always false, so that a gate returns it.
bool RefuseUnread(const Common::string &unread, Core::OperationReturn &result);

} // namespace Operations
