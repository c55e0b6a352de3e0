#include "transport/enumerators/OstrelHandleIterator.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CachedOstrelWrappers.h"

#include <cstring>

namespace {

// A library that never answers 3 would keep an enumeration going for ever; no controller has
// anywhere near this many children of a class.
constexpr uint32_t kMostIndexes = 4096;

} // namespace

uint32_t OstrelHandleIterator::enumerate(void *parent, uint32_t childClass, uint32_t firstIndex,
                                         const std::function<void(void *)> &visit)
{
    return enumerateWithIndex(parent, childClass, firstIndex, [&visit](uint32_t, void *child) { visit(child); });
}

uint32_t OstrelHandleIterator::enumerateWithIndex(void *parent, uint32_t childClass, uint32_t firstIndex,
                                                  const std::function<void(uint32_t index, void *child)> &visit)
{
    uint32_t result = OSTREL_STATUS_SUCCESS;
    for (uint32_t index = firstIndex; index < kMostIndexes && result != OSTREL_STATUS_NO_MORE_OBJECTS; ++index) {
        void *child = nullptr;
        result = CachedOstrelEnumObject(parent, childClass, index, &child, 0, 0);
        if (result == OSTREL_STATUS_SUCCESS)
            visit(index, child);
        else if (result != OSTREL_STATUS_NO_MORE_OBJECTS)
            ++unlisted_;
    }
    return result;
}

bool OstrelHandleIterator::readInfo(void *handle, uint32_t infoType, void *record, uint32_t length)
{
    std::memset(record, 0, length);
    return CachedOstrelGetObjectInfo(handle, infoType, 0, record, &length) == OSTREL_STATUS_SUCCESS;
}

void OstrelHandleIterator::touchCollection(uint32_t collectionClass)
{
    void *collection = nullptr;
    CachedOstrelOpenObject(nullptr, collectionClass, &collection, 0, 0);
    OstrelCloseObject(collection);
}

bool OstrelHandleIterator::libraryReady()
{
    notReady_ = OstrelInitStatus() != OSTREL_STATUS_SUCCESS;
    return !notReady_;
}

// The open's result starts the loop: 3 means there is nothing to enumerate. After any other
// failure the members are asked under the handle the open left.
void OstrelHandleIterator::enumerateCollection(uint32_t collectionClass, const std::function<void(void *)> &visit)
{
    enumerateCollection(collectionClass, OSTREL_CLASS_MEMBER, visit);
}

void OstrelHandleIterator::enumerateCollection(uint32_t collectionClass, uint32_t childClass,
                                               const std::function<void(void *)> &visit)
{
    void *collection = nullptr;
    if (CachedOstrelOpenObject(nullptr, collectionClass, &collection, 0, 0) != OSTREL_STATUS_NO_MORE_OBJECTS)
        enumerate(collection, childClass, 0, visit);
    OstrelCloseObject(collection);
}
