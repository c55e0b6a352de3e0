#include "EngineLogFollower.h"

#include <chrono>
#include <filesystem>
#include <fstream>

EngineLogFollower::EngineLogFollower(std::string path, std::FILE *out) : path_(std::move(path)), out_(out)
{
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path_, missing);
    offset_ = missing ? 0 : size;
}

EngineLogFollower::~EngineLogFollower()
{
    stop();
}

void EngineLogFollower::start()
{
    thread_ = std::thread([this] {
        while (!stopping_.load()) {
            showNewLines();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

void EngineLogFollower::showNow()
{
    showNewLines();
}

void EngineLogFollower::stop()
{
    if (!thread_.joinable())
        return;
    stopping_.store(true);
    thread_.join();
    showNewLines();
}

void EngineLogFollower::showNewLines()
{
    std::lock_guard lock(guard_);
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path_, missing);
    if (missing)
        return;
    // The engine set the log aside as ".old" when it opened it: this run's lines start at 0.
    if (size < offset_)
        offset_ = 0;
    std::ifstream log(path_, std::ios::binary);
    log.seekg(static_cast<std::streamoff>(offset_));
    std::string text(size - offset_, '\0');
    log.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(log.gcount()));
    offset_ += text.size();
    partial_ += text;
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
        std::string line = partial_.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::fprintf(out_, "  log | %s\n", line.c_str());
    }
    std::fflush(out_);
}
