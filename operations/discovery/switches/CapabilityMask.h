#pragma once

// The process-wide capability mask: five feature flags, all off at load, that the capability-mask
// write sets and clears and that discovery, reads and configuration writes consult. Plain flags
// without a lock: the writer and the readers run under the device tree lock.
class CapabilityMask {
public:
    enum Flag { EXPERIMENTAL, KORR, LD_ALIGNMENT, OFFLINE, GENERIC_CONTROLLER, FLAG_COUNT };

    static void Set(Flag flag, bool on);
    static bool IsSet(Flag flag);
    static bool IsLDAlignmentEnabled() { return IsSet(LD_ALIGNMENT); }
};

namespace Operations {

inline bool IsCapabilityMaskExperimental()
{
    return CapabilityMask::IsSet(CapabilityMask::EXPERIMENTAL);
}

inline bool IsCapabilityMaskKorr()
{
    return CapabilityMask::IsSet(CapabilityMask::KORR);
}

inline bool IsCapabilityMaskOffline()
{
    return CapabilityMask::IsSet(CapabilityMask::OFFLINE);
}

// On, controllers missing from the identification table are discovered as generic ones.
inline bool IsCapabilityMaskGenericController()
{
    return CapabilityMask::IsSet(CapabilityMask::GENERIC_CONTROLLER);
}

} // namespace Operations
