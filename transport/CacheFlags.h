#pragma once

#include <cstdint>

// The three cache options of a request as the gateway's flags word: option 1 is the bit of value
// 2, option 2 the bit of value 1, option 3 the bit of value 4.
template <class Request>
uint32_t cacheFlags(const Request &request)
{
    return (request.cacheOption1 ? 2u : 0u) | (request.cacheOption2 ? 1u : 0u) | (request.cacheOption3 ? 4u : 0u);
}
