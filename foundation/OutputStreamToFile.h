#pragma once

#include "foundation/OutputStream.h"

#include <cstdio>

namespace Common {

// A file opened in binary mode, appended to or started empty; every write is flushed at once. A
// file that cannot be opened swallows every write.
class OutputStreamToFile : public OutputStream {
public:
    OutputStreamToFile(const string &path, const bool &append);
    // The running program's path with ".log" added.
    explicit OutputStreamToFile(const bool &append);
    ~OutputStreamToFile() override;
    OutputStreamToFile(const OutputStreamToFile &) = delete;
    OutputStreamToFile &operator=(const OutputStreamToFile &) = delete;

    void write(const char *data, const int &length) override;
    bool isOpen() const { return m_file != nullptr; }

private:
    std::FILE *m_file;
};

} // namespace Common
