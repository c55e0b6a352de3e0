#pragma once

#include "core/AttributeSubscriber.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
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

// Names a read that failed on what receives it (a refused write's result, an offer, a filter's
// answer): ATTR_NAME_REFUSED_READ, and ATTR_NAME_REFUSED_DEVICE when the device is known.
void NameRefusal(const Common::string &read, const Common::string &deviceId, Core::AttributeSubscriber &receiver);
// The same for a read that discovery could not take, as RefuseUnread names it.
void NameUnread(const Common::string &unread, const Core::DevicePtr &device, Core::AttributeSubscriber &receiver);

} // namespace Operations
