#include "platform/faults/StandInCall.h"
#include "platform/faults/StandInCallsControl.h"

#include <memory>
#include <mutex>
#include <string>

namespace faults {

namespace {

// Shared, so that a call runs the hook itself, with the state it keeps, outside the lock.
struct Hook {
    std::mutex mutex;
    std::shared_ptr<control::CallHook> hook;
};

Hook &installed()
{
    static Hook instance;
    return instance;
}

// The stand-in calls under way on this thread: only the outermost one asks the hook.
thread_local unsigned depth = 0;

// The hook of an outermost call, none for a call inside another or without a hook.
std::shared_ptr<control::CallHook> hookToAsk()
{
    if (depth != 1)
        return nullptr;
    std::lock_guard lock(installed().mutex);
    return installed().hook && *installed().hook ? installed().hook : nullptr;
}

void appendUtf8(std::string &text, char32_t point)
{
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// A name is any text a caller gives, well-formed or not: an unpaired surrogate becomes U+FFFD.
std::string utf8Of(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

} // namespace

StandInCall::StandInCall(std::string_view name, std::string_view subject)
{
    ++depth;
    if (const auto hook = hookToAsk())
        fault_ = (*hook)(name, subject);
}

StandInCall::StandInCall(std::string_view name, std::u16string_view subject)
{
    ++depth;
    if (const auto hook = hookToAsk())
        fault_ = (*hook)(name, utf8Of(subject));
}

StandInCall::~StandInCall()
{
    --depth;
}

namespace control {

void onStandInCall(CallHook hook)
{
    std::lock_guard lock(installed().mutex);
    installed().hook = std::make_shared<control::CallHook>(std::move(hook));
}

} // namespace control

} // namespace faults
