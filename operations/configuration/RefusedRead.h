#pragma once

#include "core/AttributeSubscriber.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "core/WriteLedger.h"
#include "foundation/String.h"

namespace Operations {

// Fails the result naming the read that discovery could not take ("<unread>: read failed" in
// ATTR_NAME_REFUSED_READ) and the device it failed on (ATTR_NAME_REFUSED_DEVICE, its unique id), and
// asks for the tree to be read again once the operation is over; always false, so that a gate
// returns it.
bool RefuseUnread(const Common::string &unread, const Core::DevicePtr &device, Core::OperationReturn &result);

// Fails the result naming a read the device refused while the write ran (ATTR_NAME_REFUSED_READ,
// the request and its status) and the device (ATTR_NAME_REFUSED_DEVICE, when known), and asks for
// the tree to be read again once the operation is over.
void RefuseRead(const Common::string &read, const Common::string &deviceId, Core::OperationReturn &result);

// Names on what a client is offered (a capability) the first read a device refused while the scope
// was open, as a refused write names it; true when there was one, and the offer must then hold
// nothing that read would have decided.
bool NamesRefusedRead(const Core::WriteLedger::Scope &reads, Core::AttributeSubscriber &offer);

} // namespace Operations
