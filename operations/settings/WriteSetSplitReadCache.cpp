/*
 * Reads and writes a one-byte system ROM variable that holds a cache size. One table pairs each
 * argument text with its byte, so GetCapability and Visit use the same coding. The filter offers
 * the operation only when the device has the split cache, the health driver is present and the
 * variable can be read.
 */
#include "operations/settings/WriteSetSplitReadCache.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/SystemRomVariables.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"

#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"

#include <optional>

namespace Operations {
namespace {

constexpr char kVariable[] = "VZBRRAK";

struct CacheSize {
    const char *value;
    unsigned char code;
};

// The order of the rows is also the order in which the values are published.
const CacheSize cacheSizes[] = {
    {ATTR_VALUE_VZBRAK_DISABLED, 0},
    {ATTR_VALUE_VZBRAK_64MB, 1},
    {ATTR_VALUE_VZBRAK_128MB, 2},
    {ATTR_VALUE_VZBRAK_256MB, 3},
};

// The byte the ROM holds; none when it cannot be read.
std::optional<unsigned char> currentCode()
{
    unsigned char code = 0;
    // Gives the room behind the pointer, a single byte, and must match the size of code.
    uint32_t length = 1;
    if (!Collection::ReadEnvironmentVariable(kVariable, &code, length))
        return std::nullopt;
    // The byte is passed on without a range check; a 4, for instance, matches no row, and no size
    // is then marked as present.
    return code;
}

class WriteSetGlobalEVsFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!device->HasPrivateAttributeValue(ATTR_NAME_HAS_SPLITCACHE, ATTR_VALUE_HAS_SPLITCACHE_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // Tested before the variable is read, so an absent driver gives its own reason and not the
        // one for a missing variable.
        if (!Collection::IsHealthDriverPresent())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        if (!currentCode())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_FOUND);
        return Core::FilterReturn();
    }
};

Core::OperationReturn withStatus(const char *status)
{
    return Core::OperationReturn(Common::string(status));
}

} // namespace

WriteSetSplitReadCache::WriteSetSplitReadCache() : Core::DeviceOperation(7)
{
}

Common::string WriteSetSplitReadCache::GetName()
{
    return OPERATION_WRITE_SET_SPLIT_READCACHE;
}

int WriteSetSplitReadCache::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetSplitReadCache::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetGlobalEVsFilter());
}

Core::CapabilityPtr WriteSetSplitReadCache::GetCapability(Core::DevicePtr)
{
    // Read once before the loop, so every size is compared with the same byte. An empty optional
    // equals no code, so a failed read marks none of them.
    const std::optional<unsigned char> current = currentCode();
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_VZBRAK);
    for (const CacheSize &size : cacheSizes)
        PublishCapability(argument.get(), argumentValue(size.value, size.code == 1, current == size.code));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetSplitReadCache::Visit(Schema::ArrayController &)
{
    // Checked again at the time of the write, and ahead of the argument, so an absent driver hides
    // a missing or invalid argument.
    if (!Collection::IsHealthDriverPresent())
        return withStatus(ATTR_VALUE_STATUS_FAILURE);
    if (!HasArgument(ATTR_NAME_VZBRAK))
        return withStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    const Common::string value = GetArgument(ATTR_NAME_VZBRAK);
    for (const CacheSize &size : cacheSizes) {
        if (value != size.value)
            continue;
        // The first match decides the answer: the 128 MB text writes the byte 2 and returns
        // whether that worked.
        return withStatus(Collection::WriteEnvironmentVariable(kVariable, &size.code, 1) ? ATTR_VALUE_STATUS_SUCCESS
                                                                                         : ATTR_VALUE_STATUS_FAILURE);
    }
    return withStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID);
}

} // namespace Operations
