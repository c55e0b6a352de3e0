#include "tools/EngineLogFollower.h"

#include "platform/process/EngineLogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard output replaced by a pipe that the case reads only when it says so, as a terminal that
// nobody reads; what came through it, once the case is done with it.
class HeldConsole {
public:
    HeldConsole()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        read_ = ends[0];
    }
    ~HeldConsole() { shown(); }
    HeldConsole(const HeldConsole &) = delete;
    HeldConsole &operator=(const HeldConsole &) = delete;

    // Starts reading, as a terminal that is read again.
    void read()
    {
        reader_ = std::thread([this] {
            char chunk[65536];
            for (ssize_t count; (count = ::read(read_, chunk, sizeof chunk)) > 0;)
                text_.append(chunk, static_cast<std::size_t>(count));
        });
    }
    // Gives standard output back and returns what came through the pipe.
    const std::string &shown()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(std::exchange(saved_, -1));
        }
        if (reader_.joinable())
            reader_.join();
        if (read_ >= 0)
            ::close(std::exchange(read_, -1));
        return text_;
    }

private:
    int saved_ = -1;
    int read_ = -1;
    std::thread reader_;
    std::string text_;
};

std::size_t count(const std::string &text, const std::string &part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// The engine's lines come to the follower as they are: it shows each one printable itself, so that a
// line with a terminal's control bytes stays one line and drives nothing, and while the console is
// not read it counts what it cannot show, in lines, so that what it shows and what it counts are
// every line that the engine handed over.
TEST(EngineLogFollower, ShowsEachLineEscapedAndCountsWhatItCannotShow)
{
    const std::string line(99, 'x');
    // More than the room, more than one batch taken and more than the pipe holds.
    const std::size_t handed = 3 * kernel::engineLogLinesKept / (line.size() + 1);
    HeldConsole console;
    EngineLogFollower follower(true);
    ASSERT_EQ(follower.start(), std::nullopt);
    kernel::handEngineLogLine("\x1b[2Jcleared\rover");
    for (std::size_t i = 0; i < handed; ++i)
        kernel::handEngineLogLine(line);
    console.read();
    follower.stop();
    const std::string &shown = console.shown();

    EXPECT_EQ(shown.rfind("  log | \\x1b[2Jcleared\\rover\n", 0), 0u) << shown.substr(0, 200);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    // Every count that the follower said, summed.
    const std::string counted = " lines of the engine log are not shown here: the console fell behind)\n";
    std::size_t notShown = 0;
    for (std::size_t said = shown.find(counted); said != std::string::npos; said = shown.find(counted, said + 1)) {
        const std::size_t number = shown.rfind("  log | (", said) + 9;
        notShown += std::stoul(shown.substr(number, said - number));
    }
    EXPECT_NE(notShown, 0u) << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 300));
    EXPECT_EQ(count(shown, "  log | " + line + "\n") + notShown, handed);
}

} // namespace
