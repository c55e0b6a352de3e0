#pragma once

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/ControllerParameters.h"
#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/MnpStatus.h"
#include "commands/payloads/SurfaceStatus.h"

#include "core/Device.h"

#include "foundation/CopyPtr.h"

// The controller's cache ratio, MNP delay, parameters and surface-analysis settings as attributes
// of the device being read: an array controller, or a storage system with the replies of its
// controller. They send nothing and touch no result; they publish, remove and read attributes of
// the device only. Many values fall back to a default while no logical drive is configured.
namespace Operations {

// ATTR_NAME_CACHE_RATIO, and the private ATTR_NAME_DEFAULT_CACHE_RATIO.
void publishCacheRatio(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                       const Common::copy_ptr<_CACHE_CONFIG_STATUS> &cache);

// ATTR_NAME_MNP_DELAY, only on a device whose private ATTR_NAME_VOD_SUPPORTED is TRUE.
void publishMNPDelayAndVOD(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                           const Common::copy_ptr<_MNP_STATUS> &mnp);

// Priorities, timeouts, write caching, the firmware-support flags and the boot volumes. The product
// id is that of a storage system, empty for an array controller.
void publishControllerParameters(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                                 const Common::copy_ptr<_CONTROLLER_PARAMETERS> &parameters,
                                 const Common::string &storageSystemProductId);

// The surface-analysis priority, weekly idle schedule and delays.
void publishSurfaceAnalysis(Core::Device &device, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify,
                            const Common::copy_ptr<_SURFACE_STATUS> &surface);

} // namespace Operations
