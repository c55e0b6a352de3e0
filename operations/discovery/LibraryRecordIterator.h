#pragma once

#include "transport/enumerators/OstrelHandleIterator.h"

#include "foundation/Map.h"

#include <cstdint>

namespace Operations {

// The children of one class below a library collection whose record of one information type
// could be read, each with that record, in enumeration order. Nothing when the library is not
// ready. A child whose enumeration or record read fails is left out.
template <class Record>
class LibraryRecordIterator : public OstrelHandleIterator {
public:
    LibraryRecordIterator(uint32_t collectionClass, uint32_t childClass, uint32_t infoType)
    {
        if (!libraryReady())
            return;
        enumerateCollection(collectionClass, childClass, [this, infoType](void *child) {
            Record record;
            if (!readInfo(child, infoType, &record, sizeof record))
                return;
            keep(child);
            records_[child] = record;
        });
    }

    // Zeroed for a handle that was not kept.
    Record getRecord(void *handle) const { return keptRecord(records_, handle); }

private:
    Common::map<void *, Record> records_;
};

} // namespace Operations
