#pragma once

// The tags that join the number of a device below a controller to the unique id of the controller
// that carries its commands ("AC:SIMCTL001,PD:5"). The schema's types build their ids with them,
// and a refused read names its device with them, also one that the tree does not hold yet.
namespace Core::UniqueIdTag {

inline constexpr char kPhysicalDrive[] = ",PD:";
inline constexpr char kLogicalDrive[] = ",LD:";
inline constexpr char kSEP[] = ",S:";
inline constexpr char kExpander[] = ",E:";
inline constexpr char kExternalController[] = ",EAC:";
inline constexpr char kTapeDrive[] = ",TD:";

} // namespace Core::UniqueIdTag
