#pragma once

#include "foundation/String.h"

namespace Common {

// Text collected in memory; `flush` brings pending bytes into it.
class DataBuffer {
public:
    virtual ~DataBuffer() = default;
    virtual void flush() {}

protected:
    string m_text;
};

} // namespace Common
