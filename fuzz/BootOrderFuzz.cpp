// The system ROM's boot records of any bytes: an IPL table scan of any firmware memory holds at
// most 16 entries whose texts lie within the memory, and a controller order of any length keeps
// to its 256 bytes through a move and an append.
#include "operations/settings/BootTablesReset.h"
#include "operations/settings/ControllerOrderTable.h"
#include "operations/settings/IPLTable.h"
#include "operations/settings/IplOrder.h"
#include "platform/health/HealthControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void scan(const std::uint8_t *data, std::size_t size)
{
    Collection::ClearIplTableForTests();
    Collection::IPLTable::Scan(data, static_cast<std::uint32_t>(size));
    require(Collection::IPLTable::Count() <= 16);
    for (unsigned int i = 0; i <= Collection::IPLTable::Count(); ++i)
        require(static_cast<std::size_t>(Collection::IPLTable::EntryAt(i).description.size()) <= size);
}

void order(const std::uint8_t *data, std::size_t size)
{
    health::control::setPresent(true);
    const std::vector<std::uint8_t> preset(data, data + size);
    health::control::setVariable("VZBORD", preset);
    Collection::UnloadBootTablesForTests();
    using Collection::ControllerOrderTable;
    if (size >= 8)
        ControllerOrderTable::MoveToFront(
            data[4], static_cast<std::uint32_t>(data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3]));
    ControllerOrderTable::Append(0x40800E11, 3, 5, 1);
    // A longer order that the system left is never written back whole.
    const std::vector<std::uint8_t> written = health::control::variable("VZBORD").value_or(std::vector<std::uint8_t>());
    require(written == preset || written.size() <= 256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        scan(data + 1, size - 1);
    else
        order(data + 1, size - 1);
    return 0;
}
