/*
 * Records which operation names belong to which device types, keeps one creator per operation
 * name, and fills a type's list on request. registerOperationRows feeds the three tables row by
 * row; attachOperation then reads them, so the pair, the type's list and the creator must be
 * registered before it is called. The tables take no lock, and names are found by linear search.
 */
#include "core/OperationRegistration.h"
#include "core/OperationRegistrationReset.h"

#include "core/DeviceOperation.h"
#include "core/FixedTable.h"
#include "core/RegisteredName.h"

#include <memory>

namespace Core {

namespace {

struct TypeOperationRow {
    RegisteredName typeName;
    RegisteredName operationName;
};

struct TypeListRow {
    RegisteredName typeName;
    OperationList *operations = nullptr;
};

FixedTable<TypeOperationRow, TYPE_OPERATION_CAPACITY> &typeOperations()
{
    static FixedTable<TypeOperationRow, TYPE_OPERATION_CAPACITY> table;
    return table;
}

FixedTable<TypeListRow, TYPE_LIST_CAPACITY> &typeLists()
{
    static FixedTable<TypeListRow, TYPE_LIST_CAPACITY> table;
    return table;
}

FixedTable<std::unique_ptr<DeviceOperationCreatorBase>, CREATOR_CAPACITY> &creators()
{
    static FixedTable<std::unique_ptr<DeviceOperationCreatorBase>, CREATOR_CAPACITY> table;
    return table;
}

bool hasTypeOperation(const Common::string &typeName, const Common::string &operationName)
{
    for (const TypeOperationRow &row : typeOperations()) {
        if (row.typeName.equals(typeName) && row.operationName.equals(operationName))
            return true;
    }
    return false;
}

TypeListRow *findTypeList(const Common::string &typeName)
{
    for (TypeListRow &row : typeLists()) {
        if (row.typeName.equals(typeName))
            return &row;
    }
    return nullptr;
}

// The kept creator's new operation of that name, or null; objects of other names go at once.
DeviceOperationPtr createNamed(const Common::string &operationName)
{
    // Creators are stored without a name, so each in turn makes a trial object until one matches:
    // a match in the third row means three calls to Create.
    for (std::unique_ptr<DeviceOperationCreatorBase> &creator : creators()) {
        DeviceOperationPtr operation = creator->Create();
        if (operation.get() != nullptr && operation->OperationName() == operationName)
            return operation;
    }
    return DeviceOperationPtr();
}

} // namespace

void ClearOperationRegistrationForTests()
{
    typeOperations().clear();
    typeLists().clear();
    creators().clear();
}

bool registerTypeOperation(const Common::string &typeName, const Common::string &operationName)
{
    if (hasTypeOperation(typeName, operationName))
        return false;
    TypeOperationRow row;
    // Both names must fit before anything is appended, so a refused name leaves no half-filled row
    // behind.
    if (!row.typeName.assign(typeName) || !row.operationName.assign(operationName))
        return false;
    return typeOperations().append(row);
}

void registerTypeRegistry(const Common::string &typeName, OperationList *operations)
{
    if (findTypeList(typeName) != nullptr)
        return;
    TypeListRow row;
    if (!row.typeName.assign(typeName))
        return;
    // Only the pointer is kept, so the list must stay alive for as long as attachOperation may
    // append to it.
    row.operations = operations;
    typeLists().append(row);
}

void registerOperationCreator(const Common::string &typeName, DeviceOperationCreatorBase *creator)
{
    std::unique_ptr<DeviceOperationCreatorBase> offered(creator);
    // The operation name can be read only from an object, so one is made for that; if none can be
    // made, nothing is registered and the creator is freed.
    DeviceOperationPtr sample = offered->Create();
    if (sample.get() == nullptr)
        return;
    const Common::string operationName = sample->OperationName();
    sample = DeviceOperationPtr();
    // A repeated pair stops here. A new pair with a known operation name goes on: one operation
    // registered for two types records two pairs but keeps one creator.
    if (!registerTypeOperation(typeName, operationName))
        return;
    // One creator per operation name: the first registered.
    if (createNamed(operationName).get() == nullptr)
        creators().append(std::move(offered));
}

void registerOperationRows(std::span<const OperationRow> rows)
{
    for (const OperationRow &row : rows) {
        // The type is announced again before each of its pairs; the table keeps the first.
        registerTypeRegistry(row.typeName, row.operations());
        registerOperationCreator(row.typeName, row.newCreator());
    }
}

void attachOperation(const Common::string &typeName, const Common::string &operationName)
{
    if (!hasTypeOperation(typeName, operationName))
        return;
    TypeListRow *typeList = findTypeList(typeName);
    if (typeList == nullptr || typeList->operations == nullptr)
        return;
    // Each call makes a fresh object, and a null one is not appended, so the list gains no empty
    // entries here.
    DeviceOperationPtr operation = createNamed(operationName);
    if (operation.get() != nullptr)
        typeList->operations->push_back(operation);
}

} // namespace Core
