#include "platform/health/HealthDriver.h"

#include "platform/health/HealthControl.h"
#include "platform/health/HealthRecords.h"
#include "platform/health/HealthStore.h"
#include "platform/files/WholeFile.h"
#include "platform/kernel/DeviceNames.h"
#include "platform/kernel/DeviceNamesControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace health {

namespace {

constexpr std::uint32_t statusSuccess = 0;
constexpr std::uint32_t statusNoSuchVariable = 1;
constexpr std::uint32_t statusRefused = 2;
constexpr std::size_t largestStore = std::size_t(16) << 20;

struct Driver {
    std::mutex mutex;
    bool started = false;
    Variables variables;
    std::string storeFile; // empty: the variables live in memory only
    // The store file could not be read whole: it is never written over, so every write is refused.
    bool storeUnreadable = false;
    bool refuseWrites = false;
    bool failCalls = false;
    std::uint32_t reads = 0;
    std::uint32_t writes = 0;
};

Driver &driver()
{
    static Driver instance;
    return instance;
}

std::uint32_t load32(const std::uint8_t *at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void store32(std::uint8_t *at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The text up to the first NUL within the field; empty when the field holds no NUL.
std::string nameIn(const std::uint8_t *field, std::size_t size)
{
    const std::uint8_t *end = std::find(field, field + size, 0);
    return end == field + size ? std::string() : std::string(field, end);
}

bool saveStore(const Driver &state, const Variables &variables)
{
    return state.storeFile.empty() || files::replaceWholeFile(state.storeFile, storeText(variables));
}

// A store that was never written, or an empty file, holds no variables; a file that cannot be read
// whole (past the bound, unreadable, no store) is none.
std::optional<Variables> readStore(const std::string &file)
{
    const files::FileText stored = files::readWholeFile(file, largestStore);
    if (stored.missing || (stored.read && stored.text.empty()))
        return Variables();
    return stored.read ? readStoreText(stored.text) : std::nullopt;
}

std::uint32_t readVariable(Driver &state, const std::uint8_t *input, std::size_t inputSize, std::uint8_t *reply)
{
    ++state.reads;
    const std::string name = nameIn(input, std::min(inputSize, writeNameLength));
    const auto found = state.variables.find(name);
    if (name.empty() || found == state.variables.end())
        return statusNoSuchVariable;
    const std::size_t length = std::min(found->second.size(), maximumDataLength);
    store32(reply + replyLengthOffset, static_cast<std::uint32_t>(length));
    std::copy_n(found->second.begin(), length, reply + replyDataOffset);
    return statusSuccess;
}

std::uint32_t writeVariable(Driver &state, const std::uint8_t *record)
{
    ++state.writes;
    const std::uint32_t length = load32(record + writeLengthOffset);
    const std::string name = nameIn(record + writeNameOffset, writeNameLength);
    if (state.refuseWrites || state.storeUnreadable || name.empty() || length > maximumDataLength)
        return statusRefused;
    Variables changed = state.variables;
    changed[name].assign(record + writeDataOffset, record + writeDataOffset + length);
    if (!saveStore(state, changed))
        return statusRefused;
    state.variables = std::move(changed);
    return statusSuccess;
}

void registerDriver()
{
    kernel::registerDevice(deviceName, handleRequest);
}

} // namespace

void startDriver()
{
    const char *file = std::getenv(storeFileVariable);
    Driver &state = driver();
    {
        std::lock_guard lock(state.mutex);
        if (state.started || file == nullptr || *file == '\0')
            return;
        state.started = true;
        state.storeFile = file;
        const std::optional<Variables> stored = readStore(state.storeFile);
        state.storeUnreadable = !stored;
        state.variables = stored.value_or(Variables());
    }
    registerDriver();
}

bool handleRequest(std::uint32_t code, const void *input, std::size_t inputSize, void *output, std::size_t outputSize,
                   std::uint32_t &returned)
{
    returned = 0;
    if (input == nullptr || output == nullptr || outputSize < replyRecordSize)
        return false;
    const bool read = code == readVariableCode && inputSize > 0;
    const bool write = code == writeVariableCode && inputSize == writeRecordSize;
    Driver &state = driver();
    std::lock_guard lock(state.mutex);
    if (state.failCalls || (!read && !write))
        return false;
    auto *reply = static_cast<std::uint8_t *>(output);
    std::memset(reply, 0, replyRecordSize);
    const auto *bytes = static_cast<const std::uint8_t *>(input);
    store32(reply + replyStatusOffset,
            read ? readVariable(state, bytes, inputSize, reply) : writeVariable(state, bytes));
    returned = static_cast<std::uint32_t>(replyRecordSize);
    return true;
}

namespace control {

void setPresent(bool present)
{
    if (!present) {
        kernel::unregisterDevice(deviceName);
        return;
    }
    {
        std::lock_guard lock(driver().mutex);
        driver().started = true;
        driver().storeFile.clear();
        driver().storeUnreadable = false;
    }
    registerDriver();
}

void setVariable(const std::string &name, const std::vector<std::uint8_t> &data)
{
    std::lock_guard lock(driver().mutex);
    driver().variables[name] = data;
}

void removeVariable(const std::string &name)
{
    std::lock_guard lock(driver().mutex);
    driver().variables.erase(name);
}

std::optional<std::vector<std::uint8_t>> variable(const std::string &name)
{
    std::lock_guard lock(driver().mutex);
    const auto found = driver().variables.find(name);
    if (found == driver().variables.end())
        return std::nullopt;
    return found->second;
}

void refuseWrites(bool refuse)
{
    std::lock_guard lock(driver().mutex);
    driver().refuseWrites = refuse;
}

void failCalls(bool fail)
{
    std::lock_guard lock(driver().mutex);
    driver().failCalls = fail;
}

Counts counts()
{
    std::lock_guard lock(driver().mutex);
    return Counts{kernel::control::openAttempts(deviceName), driver().reads, driver().writes};
}

void reset()
{
    kernel::unregisterDevice(deviceName);
    kernel::control::forgetOpenAttempts(deviceName);
    std::lock_guard lock(driver().mutex);
    Driver &state = driver();
    state.started = false;
    state.variables.clear();
    state.storeFile.clear();
    state.storeUnreadable = false;
    state.refuseWrites = false;
    state.failCalls = false;
    state.reads = 0;
    state.writes = 0;
}

} // namespace control

} // namespace health
