/*
 * Gathers written bytes in a list of heap chunks that the object owns, and joins them onto the
 * earlier text when flushed. Every chunk but the last is full, so m_fill alone tells how much is
 * in use. A flush frees the chunks, and the next write starts a new one.
 */
#include "foundation/OutputStreamToBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Common {
namespace {
constexpr std::int32_t chunkSize = 8192;
}

OutputStreamToBuffer::~OutputStreamToBuffer()
{
    freeChunks();
}

void OutputStreamToBuffer::freeChunks()
{
    for (char *chunk : m_chunks)
        delete[] chunk;
    m_chunks.clear();
    m_fill = 0;
}

void OutputStreamToBuffer::write(const char *data, const int &length)
{
    if (m_chunks.empty())
        m_chunks.push_back(new char[chunkSize]);
    for (int left = length; left > 0;) {
        const int taken = std::min(left, chunkSize - m_fill);
        auto last = m_chunks.end();
        std::memcpy(*--last + m_fill, data, static_cast<std::size_t>(taken));
        data += taken;
        left -= taken;
        m_fill += taken;
        // A full chunk is followed at once by an empty one, so the last always has room: 10,000
        // bytes into an empty buffer fill 8,192 and put 1,808 in the second.
        if (m_fill == chunkSize) {
            m_chunks.push_back(new char[chunkSize]);
            m_fill = 0;
        }
    }
}

void OutputStreamToBuffer::flush()
{
    if (m_chunks.empty())
        return;
    // Starting from the text of former flushes makes repeated flushes append.
    std::vector<char> joined(m_text.c_str(), m_text.c_str() + m_text.size());
    const unsigned chunks = m_chunks.size();
    unsigned index = 0;
    for (const char *chunk : m_chunks) {
        const int used = ++index == chunks ? m_fill : chunkSize;
        joined.insert(joined.end(), chunk, chunk + used);
    }
    freeChunks();
    m_text = string(joined.data(), static_cast<int>(joined.size()));
}

const string &OutputStreamToBuffer::text()
{
    flush();
    return m_text;
}

} // namespace Common
