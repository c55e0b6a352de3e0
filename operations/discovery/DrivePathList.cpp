/*
 * Builds the path records of a drive from its status reply, and tells whether a controller
 * supports several paths. The list function merges the present and failure maps to choose the
 * paths, then has one record built for each chosen bit. Paths are counted from 0 throughout, while
 * the reply's port and box fields are numbered from 1.
 */
#include "operations/discovery/DrivePathList.h"

#include "operations/common/DriveVocabulary.h"

#include "core/DeviceFinder.h"
#include "foundation/Map.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

namespace Operations {

namespace {

constexpr int kPathCount = 8;

// The path must lie in 0 to 7, as it indexes both arrays unchecked.
Core::AttributeValue pathRecord(const _PHYSICAL_DRIVE_STATUS &reply, int path)
{
    // Gathers the separately named fields so that a path can index them: path 0 reads
    // sMultiPathPort1 and sMultiPathBox1's counterpart in the box array. The entries point to
    // two-character fields, so the length is passed explicitly when the text is made.
    const char(*ports[kPathCount])[2] = {&reply.sMultiPathPort1, &reply.sMultiPathPort2, &reply.sMultiPathPort3,
                                         &reply.sMultiPathPort4, &reply.sMultiPathPort5, &reply.sMultiPathPort6,
                                         &reply.sMultiPathPort7, &reply.sMultiPathPort8};
    const uint8_t boxes[kPathCount] = {reply.bMultiPathBox1, reply.bMultiPathBox2, reply.bMultiPathBox3,
                                       reply.bMultiPathBox4, reply.bMultiPathBox5, reply.bMultiPathBox6,
                                       reply.bMultiPathBox7, reply.bMultiPathBox8};
    const bool failed = (reply.bRedundantPathFailureMap >> path) & 1;
    Common::map<Common::string, Core::AttributeValue> record;
    record[ATTR_NAME_PORT] = Core::AttributeValue(Common::fromFixedField(*ports[path], 2));
    record[ATTR_NAME_BOX] = Core::AttributeValue(Common::toString(boxes[path]));
    record[ATTR_NAME_BAY] = Core::AttributeValue(Common::toString(reply.bPhysicalBay));
    record[ATTR_NAME_MULTI_DOMAIN_STATUS] =
        Core::AttributeValue(failed ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
    // The active path number is compared with the zero-based index, so a value of 0 marks the path
    // of sMultiPathPort1.
    record[ATTR_NAME_IS_PATH_ACTIVE] = Core::AttributeValue(
        reply.bActivePathNumber == path ? ATTR_VALUE_IS_PATH_ACTIVE_TRUE : ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
    return Core::AttributeValue(record);
}

} // namespace

Common::list<Core::AttributeValue> DrivePathList(const _PHYSICAL_DRIVE_STATUS &reply)
{
    // Joining the maps keeps a failed path listed even when it is no longer present. Present 0x01
    // with failure 0x02 gives 0x03: path 0 is reported as OK and path 1 as failed. If both maps
    // are zero the list is empty.
    const uint8_t paths = reply.bRedundantPathPresentMap | reply.bRedundantPathFailureMap;
    Common::list<Core::AttributeValue> records;
    for (int path = 0; path < kPathCount; ++path) {
        if ((paths >> path) & 1)
            records.push_back(pathRecord(reply, path));
    }
    return records;
}

bool SupportsMultiPath(const Core::DevicePtr &device)
{
    // A null device is answered before a finder is built on it.
    if (device.get() == nullptr)
        return false;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DevicePtr controller = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE);
}

} // namespace Operations
