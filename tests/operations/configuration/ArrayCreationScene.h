#pragma once

// A controller, ctl0, whose physical drives are discovered and read as the whole discovery reads
// them, with the operations that make arrays of unassigned drives offered: create array,
// configure unassigned drives and auto configure on the controller; manage spares, configure
// unused space and create logical drive on its arrays.

#include "core/Capability.h"
#include "core/Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ArrayCreationScene {

struct Drive {
    int number;
    const char *interface; // "SAS", "SATA" or the code of another, such as "9" (none known)
    uint64_t blocks;
    bool solidState = false;
};

// The fleet's physical drives.
std::string physicalDrives(const std::vector<Drive> &drives);
// `count` SAS drives numbered from 0, each of the blocks.
std::vector<Drive> equalDrives(int count, uint64_t blocks = 1000000);
// ctl0 with those drives, the logical drives and the further controller keys (each after a comma).
std::string fleetWith(const std::vector<Drive> &drives, const std::string &logicalDrives = "",
                      const std::string &controllerKeys = "");

// Attaches discovery and the operations above, loads the fleet and reenumerates; the request log
// starts empty. With the stand-in, configure unused space is a stand-in offered on every array,
// which notes what it is asked and answers as unusedSpaceAnswers says; a success there is the
// operation's own, run with the same level.
void discover(const std::string &fleet, bool unusedSpaceStandIn = false);
// What the stand-in was asked, in order: "array N" and each argument as " NAME=value".
std::vector<std::string> &unusedSpaceRequests();
// The status the stand-in answers for each array number; success for one not named.
std::vector<std::string> &unusedSpaceAnswers();
// Detaches what discover attached, so that a second discover attaches each operation once.
void detach();

Core::DevicePtr controller();
// The unique id of the physical drive of that number.
std::string driveId(int number);
// Each array's data drives by device number, in array-number order, as "0 1 2".
std::vector<std::string> arrayDrives();
// The same for each array's spares.
std::vector<std::string> arraySpares();
// The capability as DiscoveryScene::describeCapability gives it, one line, each physical drive's
// unique id shown as "pdN" by its device number.
std::string described(const Core::CapabilityPtr &capability);
// The device numbers of the drives whose drive type reads as given, rising.
std::string drivesOfType(const char *driveType);

// Tests over such a controller: each discover starts afresh, and the operations go at the end.
class Test : public ::testing::Test {
protected:
    void TearDown() override { detach(); }

    void discover(const std::vector<Drive> &drives, const std::string &logicalDrives = "",
                  const std::string &controllerKeys = "", bool unusedSpaceStandIn = false);

    Core::DevicePtr controller_;
};

} // namespace ArrayCreationScene
