#pragma once

// A machine above the default drive limits, read as a host that attaches the whole device model
// reads it: ctl0 (64 logical and 256 physical drives) holds logical drives 0 and 40 on drives 0
// and 1 and logical drive 5 on drives 2 and 3, and drives 130 and 131 unassigned; hba0 reaches the
// storage system BOX1 (box0, also 64 and 256) with logical drives 0 and 40 on its drives 0 and 1.
// Each discovery starts from the process state of a new process. Header-only.

#include "tests/support/DiscoveryScene.h"
#include "tests/support/ModuleStateReset.h"

#include "bench/support/LibraryBringUp.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace LargeControllerScene {

inline std::string logicalDrive(int number, const char *drives, uint64_t offset)
{
    return R"({"number": )" + std::to_string(number) + R"(, "blocks": 8160, "faultTolerance": 2, "drives": )" + drives +
           R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) +
           R"(, "heads": 255, "sectors": 32, "cylinders": 1}})";
}

inline std::string drivesNumbered(const std::vector<int> &numbers)
{
    std::string drives;
    for (int number : numbers)
        drives += (drives.empty() ? "" : ", ") + std::string(R"({"number": )") + std::to_string(number) +
                  R"(, "blocks": 1000000})";
    return drives;
}

// The box holds drives 0 to boxDrives - 1.
inline std::string fleet(int boxDrives)
{
    std::vector<int> box;
    for (int number = 0; number < boxDrives; ++number)
        box.push_back(number);
    const std::string limits = R"("maxLogicalDrives": 64, "maxPhysicalDrives": 256, )";
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "serialNumber": "SIMCTL001", )" +
           limits + R"("logicalDrives": [)" + logicalDrive(0, "[0, 1]", 0) + ", " + logicalDrive(40, "[0, 1]", 8160) +
           ", " + logicalDrive(5, "[2, 3]", 0) + R"(], "physicalDrives": [)" + drivesNumbered({0, 1, 2, 3, 130, 131}) +
           R"(]}], "hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "productId": "QEV2410s        ", "chassisSerialNumber": "BOX1", "serialNumber": "CTL1", )" +
           limits + R"("logicalDrives": [)" + logicalDrive(0, "[0, 1]", 0) + ", " + logicalDrive(40, "[0, 1]", 8160) +
           R"(], "physicalDrives": [)" + drivesNumbered(box) + "]}]}]}";
}

// The process state of a new process, with the whole device model attached.
inline void bringUp()
{
    ModuleStateReset::restore();
    bringUpWholeLibrary();
}

// A first discovery of the fleet over a tree that holds no device of an earlier one; `fault` runs
// once the fleet is loaded, before anything reads it.
inline void discoverFleet(int boxDrives, const std::function<void()> &fault = {})
{
    if (fault)
        DiscoveryScene::afterNextLoad(fault);
    DiscoveryScene::loadFleet(fleet(boxDrives));
    DiscoveryScene::reenumerate();
}

// A new process's first discovery of the fleet.
inline void discover(int boxDrives, const std::function<void()> &fault = {})
{
    bringUp();
    discoverFleet(boxDrives, fault);
}

} // namespace LargeControllerScene
