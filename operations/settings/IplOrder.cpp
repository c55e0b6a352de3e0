/*
 * Keeps the boot device order as a static buffer of places in the IPL table and turns them into
 * type names when asked. Loading needs both the ROM variable and the IPL table, since a place
 * means nothing without its entry. Moving a device changes the buffer, writes it and marks it
 * unloaded, so the next use starts from the ROM again.
 */
#include "operations/settings/IplOrder.h"

#include "operations/settings/BootTablesReset.h"
#include "operations/settings/IPLTable.h"
#include "operations/settings/SystemRomVariables.h"

#include <algorithm>
#include <array>

namespace Collection {

namespace {

constexpr char kVariable[] = "VZBIPL";
constexpr uint32_t kSize = 16;
constexpr unsigned char kEmptySlot = 0xFF;

struct Order {
    std::array<unsigned char, kSize> buffer{kEmptySlot};
    uint32_t length = kSize;
    bool loaded = false;
};

Order &order()
{
    static Order instance;
    return instance;
}

Common::string nameAt(unsigned int position)
{
    return Common::string(IPLTable::EntryAt(order().buffer[position]).typeName);
}

} // namespace

const char *IplOrder::Load()
{
    Order &state = order();
    if (state.loaded)
        return nullptr;
    state.length = kSize;
    const char *unread = nullptr;
    if (ReadRomVariable(kVariable, state.buffer.data(), state.length) == RomVariableRead::Failed)
        unread = "ROM variable VZBIPL";
    else if (!IPLTable::Load())
        unread = "ROM IPL table";
    if (unread != nullptr) {
        state = Order();
        // The length must be set to 0 after the reset, which brings back the full 16, or the loops
        // would walk slots that were not read.
        state.length = 0;
        return unread;
    }
    state.length = std::min(state.length, kSize);
    state.loaded = true;
    return nullptr;
}

std::vector<Common::string> IplOrder::ListNames()
{
    std::vector<Common::string> names;
    if (Load() != nullptr)
        return names;
    for (unsigned int position = 0; position < order().length; ++position)
        if (order().buffer[position] != kEmptySlot)
            names.push_back(nameAt(position));
    return names;
}

void IplOrder::MoveIndexToFront(unsigned int position)
{
    Order &state = order();
    if (position >= kSize)
        return;
    std::array<unsigned char, kSize> scratch{};
    scratch[0] = state.buffer[position];
    unsigned int to = 1;
    for (unsigned int from = 0; from < kSize; ++from)
        if (from != position)
            scratch[to++] = state.buffer[from];
    // Only the bytes in use are copied back. Moving position 2 of 3, 1, 2 gives 2, 3, 1: the
    // others keep their order.
    std::copy_n(scratch.begin(), state.length, state.buffer.begin());
}

bool IplOrder::MoveToFront(const Common::string &typeName)
{
    if (Load() != nullptr)
        return false;
    Order &state = order();
    for (unsigned int position = 0; position < state.length; ++position) {
        // The empty slot is tested before the name, because EntryAt answers 0xFF with the last
        // entry and the slot would pass for that device.
        if (state.buffer[position] == kEmptySlot || nameAt(position) != typeName)
            continue;
        MoveIndexToFront(position);
        const bool written = WriteEnvironmentVariable(kVariable, state.buffer.data(), state.length);
        // The buffer is already reordered even when the write failed, so it is dropped either way
        // and the next Load reads what the ROM holds.
        state.loaded = false;
        return written;
    }
    return false;
}

void UnloadBootTablesForTests()
{
    order() = Order();
    UnloadControllerOrderForTests();
    // The entries must be cleared too, because a new scan of a shorter table would leave the old
    // ones behind it in place.
    ClearIplTableForTests();
}

} // namespace Collection
