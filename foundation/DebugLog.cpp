/*
 * Sends text lines to a shared list of registered streams. The stream list and the on/off flag
 * live in one State, and the public calls reach both under its mutex. Formatted text and hex dumps
 * are first built in local buffers, then pass through write, which takes the lock, checks the flag
 * and stamps the line. Switching the log off keeps the streams registered.
 */
#include "foundation/DebugLog.h"

#include "foundation/StampedLine.h"
#include "platform/kernel/NeverDestroyed.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <mutex>

namespace Common {
namespace {

struct State {
    std::mutex guard;
    // Holds heap memory only while a stream is registered.
    std::list<shared_ptr<OutputStream>> streams;
    bool disabled = false;
};

// Never destroyed, so a line written while the process ends still finds its streams.
State &state()
{
    static kernel::NeverDestroyed<State> instance;
    return instance.get();
}

constexpr int printfBufferSize = 2048;
constexpr int bytesPerRow = 16;

} // namespace

void DebugLog::addStream(const shared_ptr<OutputStream> &stream)
{
    std::lock_guard lock(state().guard);
    state().streams.push_back(stream);
}

void DebugLog::removeStream(const shared_ptr<OutputStream> &stream)
{
    std::lock_guard lock(state().guard);
    state().streams.remove(stream);
}

void DebugLog::clearStreams()
{
    std::lock_guard lock(state().guard);
    state().streams.clear();
}

void DebugLog::disable()
{
    std::lock_guard lock(state().guard);
    state().disabled = true;
}

void DebugLog::enable()
{
    std::lock_guard lock(state().guard);
    state().disabled = false;
}

void DebugLog::write(const char *message)
{
    std::lock_guard lock(state().guard);
    if (state().disabled || state().streams.empty())
        return;
    // Read once per message, so the streams all carry the same stamp. The lock is held while they
    // write and is not recursive, so a stream must not log from its own output.
    const string time = ctimeText();
    for (const shared_ptr<OutputStream> &stream : state().streams)
        writeStampedLine(*stream, time, message);
}

void DebugLog::write(const string &message)
{
    write(message.c_str());
}

void DebugLog::printf(const char *format, ...)
{
    char buffer[printfBufferSize] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    write(buffer);
}

void DebugLog::hexDump(const void *bytes, int length)
{
    printf("      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF\n");
    printf("      ----------------------------------------------------------------\n");
    const auto *data = static_cast<const unsigned char *>(bytes);
    std::string hex, characters;
    for (int i = 0; i < length; ++i) {
        char part[16];
        if (i % bytesPerRow == 0) {
            std::snprintf(part, sizeof part, " %03X  ", i);
            hex += part;
        }
        std::snprintf(part, sizeof part, "%02X ", data[i]);
        hex += part;
        characters += std::isprint(data[i]) ? static_cast<char>(data[i]) : '.';
        if ((i + 1) % bytesPerRow != 0 && i + 1 != length)
            continue;
        // A three-digit offset takes 6 characters and 16 bytes take 48. Padding by 48 and cutting
        // at 54 lines up the character column on a short row: 3 bytes give 6 + 9 + 48 = 63, cut to
        // 54.
        hex.append(48, ' ');
        // Goes to write rather than printf, since the character column may hold a percent sign.
        write((hex.substr(0, 54) + characters).c_str());
        hex.clear();
        characters.clear();
    }
}

} // namespace Common
