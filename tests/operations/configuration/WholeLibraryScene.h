#pragma once

// Scenes discovered by the whole library, as a host that attaches the whole device model has them
// discovered: storage systems, enclosures and their cages, arrays, logical and physical drives.

#include <string>

namespace WholeLibraryScene {

// The whole library brought up (once per process), the writes that automatic configuration runs
// offered where it looks for them, the fleet loaded and discovered, then every array and drive read;
// the request log starts empty.
void discover(const std::string &fleet);

// The same, but with the one discovery pass that a host's attach runs: no array or drive is read
// again after it.
void discoverOnce(const std::string &fleet);

// ctl0 whose drives sit in the bays of an enclosure's cage: logical drives 0 and 1 on drives 0 and
// 1, 2 on drives 2 and 3, drives 5 to 7 unassigned.
std::string cageFleet();

// ctl0 with twelve equal drives: logical drive 0 of one cylinder on drives 0 and 1, so that its array
// has room, and drives 2 to 11 unassigned.
std::string twelveDriveFleet();

// ctl0 whose enclosure holds SEP 256, drives 0 to 3 and tape 8: logical drive 0 on drives 0 and 1,
// drives 2 and 3 unassigned.
std::string sepAndTapeFleet();

// ctl0 with eight drives and no logical drive: 0, 2, 3 and 5 in the bays of an enclosure's cage,
// the others attached to the controller itself.
std::string enclosureFleet();

// ctl0 of 64 logical and 256 physical drives with no logical drive above 31: logical drive 0 on
// drives 0 and 1 with spare 4, 5 on drives 2 and 3; drives 5 to 7, 130 and 131 unassigned.
std::string largeControllerFleet();

// Storage system BOX1 behind hba0, its eight drives in the bays of an enclosure: logical drives 0
// and 1 on drives 0 and 1, 2 on drives 4 and 5.
std::string enclosureBoxFleet();

// BOX1 with the logical drives of enclosureBoxFleet on six drives, reached through hba0 on the path
// it prefers and through hba1 on its standby controller.
std::string pairedBoxFleet();

} // namespace WholeLibraryScene
