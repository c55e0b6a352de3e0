// The mirror layout that splitting an array reads from MIRROR DRIVE PAIR INFO (0x5D), with the
// replies from the fuzzer: a discovered two-way mirror (ctl0) and three-way mirror (ctl1) each
// ask their logical drives for the pairs or sets of their drives. The reading must neither crash
// nor read outside what the reply and its buffer hold.
#include "bench/support/LibraryBringUp.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/configuration/MirrorLayout.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint8_t kMirrorDrivePairInfo = 0x5D;

const char *const kFleet = R"({"controllers": [
  {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "FUZZ0",
   "logicalDrives": [
     {"number": 0, "blocks": 8160, "faultTolerance": 2, "drives": [0, 1, 2, 3],
      "layout": {"stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}},
     {"number": 1, "blocks": 8160, "faultTolerance": 2, "drives": [0, 1, 2, 3],
      "layout": {"stripeSize": 16, "dataOffset": 4080, "heads": 255, "sectors": 32, "cylinders": 1}}],
   "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}]},
  {"name": "ctl1", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}, "serialNumber": "FUZZ1",
   "logicalDrives": [
     {"number": 0, "blocks": 8160, "faultTolerance": 6, "drives": [0, 1, 2, 3, 4, 5],
      "layout": {"stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}}],
   "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}, {"number": 4}, {"number": 5}]}]})";

Core::DeviceList discoverArrays()
{
    bringUpWholeLibrary();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "MirrorPairInfoFuzz.json";
    std::ofstream(path) << kFleet;
    const bool loaded = OstrelSim::loadFleet(path.string()).ok;
    std::filesystem::remove(path);
    if (!loaded)
        std::abort();
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList arrays;
    finder.FindAll(arrays, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Without the fleet's arrays the target would read no mirror's pairs at all.
    if (arrays.size() != 2)
        std::abort();
    return arrays;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const Core::DeviceList arrays = discoverArrays();
    OstrelSim::clearScripts();
    OstrelSim::ScriptedReply reply;
    reply.match.code = kMirrorDrivePairInfo;
    reply.times = OstrelSim::kAlways;
    reply.data.assign(data, data + size);
    OstrelSim::scriptReply(reply);
    for (const Core::DevicePtr &array : arrays)
        (void)Operations::MirrorLayout::Read(array);
    return 0;
}
