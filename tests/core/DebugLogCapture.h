#pragma once

#include "foundation/DebugLog.h"
#include "foundation/OutputStreamToBuffer.h"

#include <string>
#include <vector>

namespace Stub {

// Registers a buffer stream with the library debug log and reads back the messages written to it
// since, without their time stamps.
class DebugLogCapture {
public:
    DebugLogCapture() : buffer_(new Common::OutputStreamToBuffer())
    {
        Common::DebugLog::addStream(Common::shared_ptr<Common::OutputStream>(buffer_));
    }

    std::vector<std::string> messages()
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

private:
    Common::OutputStreamToBuffer *buffer_;
};

} // namespace Stub
