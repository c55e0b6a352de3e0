#pragma once

#include "foundation/DataBuffer.h"
#include "foundation/List.h"
#include "foundation/OutputStream.h"

#include <cstdint>

namespace Common {

// Collects what is written in fixed chunks of 8,192 bytes, so writing never moves bytes already
// written; the chunks are joined into one text on demand. Inner NUL bytes are kept.
class OutputStreamToBuffer : public virtual DataBuffer, public virtual OutputStream {
public:
    OutputStreamToBuffer() = default;
    ~OutputStreamToBuffer() override;
    OutputStreamToBuffer(const OutputStreamToBuffer &) = delete;
    OutputStreamToBuffer &operator=(const OutputStreamToBuffer &) = delete;

    void write(const char *data, const int &length) override;
    void flush() override;
    // Everything written so far.
    const string &text();

private:
    void freeChunks();

    list<char *> m_chunks;
    std::int32_t m_fill = 0; // bytes used in the last chunk
};

} // namespace Common
