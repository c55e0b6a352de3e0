/*
 * Translates numeric error codes into names through two sorted tables and one shared binary
 * search. Both public functions only choose the table.
 */
#include "foundation/error/ErrorNames.h"

#include <algorithm>
#include <iterator>

namespace error {
namespace {

struct Name {
    std::int32_t code;
    const char *name;
};

// Ascending codes; there is no resource kind 9.
constexpr Name resourceKinds[] = {
    {0, "NotKnown"}, {1, "Other"},   {2, "None"},    {3, "Device"},  {4, "File"},    {5, "Library"}, {6, "Memory"},
    {7, "Mutex"},    {8, "Process"}, {10, "Socket"}, {11, "String"}, {12, "Thread"}, {13, "Time"},
};

// The codes match the values of the DataError enumeration and must stay ascending for the search.
constexpr Name dataErrors[] = {
    {0, "NotKnown"}, {1, "Other"}, {2, "Math"},     {3, "Exception"}, {4, "Initialize"},
    {5, "Argument"}, {6, "Value"}, {7, "Sequence"}, {8, "NotFound"},  {9, "NotImplemented"},
};

template <std::size_t N>
std::string lookUp(const Name (&table)[N], std::int32_t code)
{
    // Finds the first row whose code is not below the wanted one, which is only right while the
    // table is sorted.
    const auto entry = std::lower_bound(std::begin(table), std::end(table), code,
                                        [](const Name &row, std::int32_t c) { return row.code < c; });
    // That row may be a larger code or the end: resource kind 9 lands on row 10 and kind 14 on the
    // end, so they read as "9" and "14".
    if (entry != std::end(table) && entry->code == code)
        return entry->name;
    return std::to_string(code);
}

} // namespace

std::string resourceKindName(std::int32_t kind)
{
    return lookUp(resourceKinds, kind);
}

std::string dataErrorName(std::int32_t code)
{
    return lookUp(dataErrors, code);
}

} // namespace error
