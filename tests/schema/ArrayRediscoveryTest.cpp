/*
 * Runs one controller through three scripted discoveries and checks which device objects survive
 * the second and third. The scripted operation is registered for both controllers and arrays, so a
 * single Reenumerate call publishes arrays below the controller and then logical drives below the
 * arrays. The test replaces the script before a pass and compares the tree afterwards with
 * pointers kept from the earlier pass, which tells a kept object from an equal new one.
 */
#include "SchemaTestSupport.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/DeviceOperation.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/LogicalDrive.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Schema::Array;
using SchemaTest::as;

// One array as the controller reports it: number, data drives and its logical drives.
struct ReportedArray {
    unsigned short number;
    std::vector<unsigned> dataDrives;
    std::vector<unsigned short> logicalDrives;
};

// Discovers a controller's arrays from a script and each array's logical drives from the records
// that its array's discovery stored, as the discovery operations do.
class ScriptedDiscovery : public Core::DeviceOperation,
                          public Schema::VisitorArrayController,
                          public Schema::VisitorArray {
public:
    ScriptedDiscovery() : DeviceOperation(7) {}

    using Core::DeviceOperation::Visit;
    // Builds a fresh Array for each scripted entry, even when the tree already holds one with the
    // same data drives. Matching it with the existing object is left to what happens after
    // Publish.
    Core::OperationReturn Visit(Schema::ArrayController &controller) override
    {
        for (const ReportedArray &reported : arrays)
            Publish(&controller, makeArray(reported));
        return Core::OperationReturn();
    }
    // Reads the records held by the array instead of the script, so a kept array shows its new
    // logical drives only if it took over the new records before this visit.
    Core::OperationReturn Visit(Array &array) override
    {
        for (const Array::LogicalDriveRecord &record : array.GetLogicalDriveRecords()) {
            OstrelDeviceRecord library;
            library.handle = record.handle;
            const bool inUse = record.inUseByOS != 0;
            Publish(&array,
                    Core::DevicePtr(new Schema::LogicalDrive(record.driveNumber, library, inUse, record.accessName)));
        }
        return Core::OperationReturn();
    }
    Common::string GetName() override { return "OPERATION_TEST_DISCOVER"; }
    int GetKind() override { return KIND_DISCOVER; }

    std::vector<ReportedArray> arrays;

private:
    static Core::DevicePtr makeArray(const ReportedArray &reported)
    {
        PhysicalDriveMap dataDrives;
        for (unsigned drive : reported.dataDrives)
            dataDrives.SetBit(drive, true);
        // The map and the record list must name the same drives: GetLogicalDrives answers from the
        // map, while the children are published from the records. For {1, 2}, bits 1 and 2 are set
        // and two records are added.
        LogicalDriveMap logicalDrives;
        Array::LogicalDriveRecordList records;
        for (unsigned short number : reported.logicalDrives) {
            logicalDrives.SetBit(number, true);
            Array::LogicalDriveRecord record;
            record.driveNumber = number;
            records.push_back(record);
        }
        const PhysicalDriveMap none;
        return Core::DevicePtr(new Array(reported.number, logicalDrives, dataDrives, none, none, none, none, records));
    }
};

Core::DevicePtr onlyChild(Core::Device &parent)
{
    // Counting the children also catches an old array left beside its replacement, which a look at
    // the first child would miss.
    EXPECT_EQ(std::distance(parent.BeginChildren(), parent.EndChildren()), 1);
    return *parent.BeginChildren();
}

// The controller renumbers the array and its logical drives change: the array keeps its object
// (it is known by its data drives), takes the new number, and its logical drives follow the new
// records, the surviving one keeping its object.
TEST(ArrayRediscoveryTest, AnArrayKeepsItsObjectWhileItsLogicalDrivesChange)
{
    Common::shared_ptr<ScriptedDiscovery> discovery(new ScriptedDiscovery());
    // One object serves both lists, so changing its script through this pointer affects the next
    // pass at both levels.
    DeviceOperationRegistry<Schema::ArrayController>::GetOperationList()->push_back(discovery);
    DeviceOperationRegistry<Array>::GetOperationList()->push_back(discovery);
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));

    discovery->arrays = {{0, {0, 1}, {0, 1}}};
    controller->Reenumerate(Core::Device::ReenumeratePredicate());
    Core::DevicePtr array = onlyChild(*controller);
    // Set here so that the next pass can show that rediscovery clears the mark on a kept array.
    as<Array>(array).SetPending(true);
    EXPECT_STREQ(SchemaTest::childTexts(*array, ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,LD:0 AC:X,LD:1");
    // Holding both drives allows their identity and validity to be checked after the tree has
    // dropped one of them.
    Core::DevicePtr first = *array->BeginChildren();
    Core::DevicePtr second = *++array->BeginChildren();

    // The number goes from 0 to 2 while data drives 0 and 1 stay. Logical drive 0 leaves, 1 stays
    // and 2 is new.
    discovery->arrays = {{2, {0, 1}, {1, 2}}};
    controller->Reenumerate(Core::Device::ReenumeratePredicate());

    EXPECT_TRUE(onlyChild(*controller) == array);
    EXPECT_STREQ(array->GetUniqueId().c_str(), "AC:X,A:2");
    EXPECT_STREQ(array->GetAttribute(ATTR_NAME_ARRAY_NUMBER).c_str(), "2");
    EXPECT_FALSE(as<Array>(array).IsPending());
    EXPECT_TRUE(as<Array>(array).GetLogicalDrives().IsSet(2));
    EXPECT_FALSE(as<Array>(array).GetLogicalDrives().IsSet(0));
    EXPECT_STREQ(SchemaTest::childTexts(*array, ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,LD:1 AC:X,LD:2");
    // Drive 1 was the second child and is now the first, still as the same object.
    EXPECT_TRUE(*array->BeginChildren() == second);
    EXPECT_FALSE(first->IsValid());

    // The array number is 0 again, as in the first pass, but drives {0, 3} do not match {0, 1}, so
    // the number cannot save the old object.
    discovery->arrays = {{0, {0, 3}, {1}}};
    controller->Reenumerate(Core::Device::ReenumeratePredicate());
    Core::DevicePtr replaced = onlyChild(*controller);
    EXPECT_FALSE(replaced == array) << "other data drives make another array";
    EXPECT_FALSE(array->IsValid());
}

} // namespace
