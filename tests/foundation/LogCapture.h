#pragma once

#include "foundation/Logging.h"

#include <cstdio>
#include <string>
#include <unistd.h>

// Points the process logger at a temporary file for the life of the object and reads back what
// was written.
class LogCapture {
public:
    LogCapture() : m_file(std::tmpfile()) { util::Logging::instance()->setFileDescriptor(fileno(m_file)); }
    ~LogCapture()
    {
        util::Logging::instance()->setFileDescriptor(2);
        std::fclose(m_file);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::string text() const
    {
        std::string all;
        char chunk[4096];
        ssize_t got = 0;
        for (off_t at = 0; (got = pread(fileno(m_file), chunk, sizeof chunk, at)) > 0; at += got) {
            all.append(chunk, static_cast<std::size_t>(got));
        }
        return all;
    }

private:
    std::FILE *m_file;
};
