/*
 * Keeps one collector pointer for the whole process: null until the first set, replaced by each
 * later one.
 */
#include "schema/StorageSystemCollector.h"

namespace Schema {

namespace {

StorageSystemCollector installed = nullptr;

} // namespace

void SetStorageSystemCollector(StorageSystemCollector collector)
{
    installed = collector;
}

StorageSystemCollector GetStorageSystemCollector()
{
    return installed;
}

} // namespace Schema
