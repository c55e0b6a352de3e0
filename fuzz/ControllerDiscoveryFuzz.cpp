// A whole discovery of the built-in fleet whose replies come from the fuzzer: each record of the
// input scripts the reply of one opcode (BMIC opcode or CDB byte 0), so the reply parsers of
// controller, enclosure, SEP and expander discovery, and of the storage-system read, array,
// logical-drive, mirror- and parity-group and remote-volume discovery that the whole module
// registration attaches (drive cages, physical drives and their information read among them, and
// the box's initiators), read what a broken device could send. The discovery must neither crash
// nor read outside what the replies and its buffers hold.
#include "bench/support/LibraryBringUp.h"
#include "fuzz/EmptyMachine.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kRecordHead = 4; // opcode, times, two length bytes

void scriptReplies(const uint8_t *data, std::size_t size)
{
    while (size >= kRecordHead) {
        OstrelSim::ScriptedReply reply;
        reply.match.code = data[0];
        reply.times = data[1] % 2 == 0 ? 1 : OstrelSim::kAlways;
        const std::size_t length = std::min<std::size_t>((data[2] << 8 | data[3]) % 4096, size - kRecordHead);
        reply.data.assign(data + kRecordHead, data + kRecordHead + length);
        OstrelSim::scriptReply(reply);
        data += kRecordHead + length;
        size -= kRecordHead + length;
    }
}

std::size_t physicalDrives(const Core::DevicePtr &root)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    Core::DeviceList drives;
    finder.FindAll(drives, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return drives.size();
}

// The built-in fleet loaded afresh, the previous tree's handles dropped first.
void discover()
{
    OstrelSim::reset();
    fuzzsupport::discoverEmptyMachine();
    OstrelSim::useDefaultFleet();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const std::size_t unscriptedDrives = [] {
        bringUpWholeLibrary();
        discover();
        Core::DeviceFactory().GetRoot()->Reenumerate(Core::Device::ReenumeratePredicate());
        return physicalDrives(Core::DeviceFactory().GetRoot());
    }();
    discover();
    scriptReplies(data, size);
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    fuzzsupport::reached(physicalDrives(root) == unscriptedDrives, "every drive of the built-in fleet");
    return 0;
}
