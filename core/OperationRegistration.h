#pragma once

#include "core/DeviceOperationCreator.h"
#include "core/OperationList.h"
#include "core/OperationRow.h"

#include "foundation/String.h"

#include <span>

// Registration by name: which operation classes exist for which device types, and which of them a
// component attaches. The tables are process-wide, of fixed size, filled on one thread while the
// component sets up discovery and only read afterwards. A known name is ignored, not replaced; a
// full table or a name of 100 bytes or more is refused without writing past the table.
namespace Core {

constexpr int TYPE_OPERATION_CAPACITY = 1000;
constexpr int TYPE_LIST_CAPACITY = 30;
constexpr int CREATOR_CAPACITY = 1000;

// False when the pair is already known (or refused); else records it.
bool registerTypeOperation(const Common::string &typeName, const Common::string &operationName);
// The first announcement of a type name wins.
void registerTypeRegistry(const Common::string &typeName, OperationList *operations);
// Records the (type, operation name) pair and keeps the creator when it is the first for that
// operation name; a creator that is not kept is released at once. Takes ownership.
void registerOperationCreator(const Common::string &typeName, DeviceOperationCreatorBase *creator);
// For each row in order: announces the type's list, then registers a new creator of the row's class.
void registerOperationRows(std::span<const OperationRow> rows);
// Appends a new operation object to the type's list, when the pair was registered and the type's
// list announced. Nothing checks whether the list already holds one: attaching twice appends twice.
void attachOperation(const Common::string &typeName, const Common::string &operationName);

} // namespace Core
