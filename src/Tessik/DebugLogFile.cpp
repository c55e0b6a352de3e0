#include "src/Tessik/DebugLogFile.h"

DebugLogFile::DebugLogFile(std::string path) : path_(std::move(path))
{
    restart();
}

DebugLogFile::~DebugLogFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

void DebugLogFile::restart()
{
    std::lock_guard<std::mutex> lock(guard_);
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "wb");
}

void DebugLogFile::write(const char *data, const int &length)
{
    std::lock_guard<std::mutex> lock(guard_);
    if (file_ == nullptr || length <= 0)
        return;
    std::fwrite(data, 1, static_cast<std::size_t>(length), file_);
    std::fflush(file_);
}
