#pragma once

#include "foundation/List.h"
#include "foundation/Map.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The common part of the device enumerators: the library handles kept, in enumeration order.
// An enumerator asks the library once, when it is built, and is a snapshot from then on. Handles
// belong to the library: nothing here closes a handle it kept.
class OstrelHandleIterator {
public:
    using const_iterator = Common::list<void *>::const_iterator;

    const_iterator begin() const { return handles_.begin(); }
    const_iterator end() const { return handles_.end(); }

    // Whether the library answered not ready, so that nothing was asked of it.
    bool libraryNotReady() const { return notReady_; }
    // Enumeration indexes the library answered with an error other than "no more": each may be a
    // device that is there but was not listed.
    std::size_t unlistedCount() const { return unlisted_; }

protected:
    OstrelHandleIterator() = default;
    ~OstrelHandleIterator() = default;

    void keep(void *handle) { handles_.push_back(handle); }

    // The record kept for a handle; a value-initialised (zeroed or empty) one for a handle that
    // was not kept, without adding it.
    template <class Record>
    static Record keptRecord(const Common::map<void *, Record> &records, void *handle)
    {
        const auto found = records.find(handle);
        return found == records.end() ? Record() : found->second;
    }

    // Asks the library whether it is ready; an answer of not ready is kept.
    bool libraryReady();
    // Asks the children of a class under the parent from the index on, until the library answers
    // 3; visit gets every child returned. A result other than 0 and 3 skips its index and is
    // counted. Gives the last result.
    uint32_t enumerate(void *parent, uint32_t childClass, uint32_t firstIndex,
                       const std::function<void(void *)> &visit);
    // The same, visiting each child with its index.
    uint32_t enumerateWithIndex(void *parent, uint32_t childClass, uint32_t firstIndex,
                                const std::function<void(uint32_t index, void *child)> &visit);
    // Opens a collection, visits its members and closes it again, also after a failed open.
    void enumerateCollection(uint32_t collectionClass, const std::function<void(void *)> &visit);
    // The same for the children of another class below the collection.
    void enumerateCollection(uint32_t collectionClass, uint32_t childClass, const std::function<void(void *)> &visit);
    // Reads one information type of an object into a zeroed record of its size.
    static bool readInfo(void *handle, uint32_t infoType, void *record, uint32_t length);
    // Opens and at once closes a collection, as the library wants before the drives of a known
    // controller are enumerated.
    static void touchCollection(uint32_t collectionClass);

private:
    Common::list<void *> handles_;
    bool notReady_ = false;
    std::size_t unlisted_ = 0;
};
