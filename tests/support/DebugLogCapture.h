/*
 * Lets a test read what the library writes to its debug log. The constructor adds a buffer stream
 * to the log, and each query parses the whole buffer again, then skips the messages seen before
 * the last clear.
 */
#pragma once

#include "foundation/DebugLog.h"
#include "foundation/OutputStreamToBuffer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TestSupport {

// Registers a buffer stream with the library debug log and reads back the messages written since
// the last clear, without their time stamps.
class DebugLogCapture {
public:
    DebugLogCapture() : buffer_(new Common::OutputStreamToBuffer())
    {
        // The shared pointer takes ownership of the stream; buffer_ is only a view of it and must
        // not be deleted here.
        Common::DebugLog::addStream(Common::shared_ptr<Common::OutputStream>(buffer_));
    }

    std::vector<std::string> messages()
    {
        std::vector<std::string> all = allMessages();
        return std::vector<std::string>(all.begin() + static_cast<long>(seen_), all.end());
    }
    std::size_t count(const std::string &message)
    {
        const std::vector<std::string> recent = messages();
        return static_cast<std::size_t>(std::count(recent.begin(), recent.end(), message));
    }
    // Moves the mark and leaves the buffer alone: after five messages and a clear, messages()
    // starts at the sixth.
    void clear() { seen_ = allMessages().size(); }

private:
    std::vector<std::string> allMessages()
    {
        std::vector<std::string> lines;
        const std::string text(buffer_->text().c_str(), buffer_->text().size());
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            lines.push_back(line.substr(line.find("] ") + 2));
            start = end + 2;
        }
        return lines;
    }

    Common::OutputStreamToBuffer *buffer_;
    std::size_t seen_ = 0;
};

} // namespace TestSupport
