#pragma once

#include "platform/ostrel/DeviceKind.h"
#include "platform/ostrel/HostAccess.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace OstrelSim {

struct Device;

// The library's record of a logical drive's number holds one byte.
inline constexpr uint16_t kLargestRecordedLogicalDriveNumber = 255;

struct Redundancy {
    uint8_t supportedModes = 0;
    uint8_t currentMode = 0;
    uint8_t status = 0;
    uint8_t slotFlags = 0;
    uint16_t moreSlotFlags = 0;
    std::string linkedIdentifier;
    std::vector<uint16_t> lunOwnership;       // logical-drive numbers the current controller owns
    std::vector<uint16_t> preferredOwnership; // and those it owns by preference
    bool changed = false;                     // by 0x81 or 0x89 since the load
};

// The RAID features that IDENTIFY CONTROLLER announces, and its three maximum stripe sizes (0 for
// older controllers, which announce none).
struct RaidFeatures {
    bool raid5 = true;
    bool tripleMirror = false;
    bool driveGroups = false;
    bool largeLogicalDrives = false;
    bool largePhysicalDrives = false; // drives over 2 TiB: 64-bit data offsets and blocks per drive
    bool noActiveActiveSubmode = false;
    bool raid6 = false; // dual parity
    bool ufq = false;   // shrinking an array
    bool mpg = false;   // adding parity groups
    bool splitMirror = false;
    bool onlineSplitMirror = false;
    bool nwayMirroring = false;
    bool predictiveSpareRebuild = false; // supported; whether it is on is a controller parameter
    uint16_t drivesPerArray = 0;         // 0: as many as the controller has physical drives
    uint16_t maxStripeRaid01 = 0;
    uint16_t maxStripeRaid45 = 0;
    uint16_t maxStripeRaid6 = 0;
};

// What a storage system's controller tells about its host side: its node name and its host modes
// by number, which REPORT HOST MODES gives only with the device key in its CDB when one is set,
// and the hosts that may reach it.
struct HostSide {
    std::vector<uint8_t> nodeName; // 8 bytes, or empty
    std::map<uint8_t, std::string> hostModes;
    std::string deviceKey;
    HostAccess access;
};

struct ControllerPort {
    std::string name;
    bool external = false;
    std::array<uint8_t, 8> sasAddress{};
};

// How the cache memory (the controller's cacheMemoryMB units) is split and backed: the units are 2
// to the shift factor; the split is the described read percentage until a set command (0xC0)
// divides the memory anew.
struct CacheMemory {
    uint8_t sizeShift = 0;
    uint16_t nonBatteryBacked = 0;
    bool noBatteryWriteCache = false;
    bool waitForCacheRoom = false; // by 0xC0 since the load
    bool split = false;            // by 0xC0 since the load; then the sizes below hold
    uint16_t readSize = 0;
    uint16_t writeSize = 0;
};

// The controller's own surface-analysis settings record, which the surface status carries at a
// described offset (0: the controller has none). Only a record that lies wholly inside the 1,536
// bytes of the status is placed there and taken back from a set; an offset past them is answered
// as it is, with nothing behind it, as a faulty controller would.
inline constexpr uint32_t kSurfaceRecordOffset = 1456; // in the status's reserved tail
struct SurfaceAnalysis {
    uint32_t recordOffset = 0;
    std::array<uint8_t, 64> record{};
    bool changed = false; // by 0x60 since the load, the delay included
};

struct BackgroundActivity {
    bool paused = false;
    uint32_t hotPlugFlag = 0; // the parameter of the last pause or resume
    uint32_t pauses = 0;
    uint32_t resumes = 0;
};

// What the controller's flash and maintenance commands change. A firmware image arrives in
// numbered pieces between a free and the flash command; the flash writes it into the ROM image the
// controller does not run and makes that one active, so the new revision runs from the next soft
// reset. The toggle switches the active ROM image, again for the next reset. The NVRAM devices on
// its I2C buses (ids 4 and 5) hold 256 bytes each; the cache module and the drive carriers exist
// only where the fleet names their firmware.
struct ControllerFirmware {
    std::vector<uint8_t> collected;
    uint16_t pieceCount = 0; // 0 before the first piece after a free
    uint32_t nextPiece = 1; // wider than the count: one past the largest count is a number too
    std::array<std::string, 2> roms;
    uint8_t activeRom = 0;
    uint32_t flashes = 0;
    uint32_t lastFlashParameter = 0;
    uint32_t softResets = 0;
    bool cacheModule = false;
    std::string cacheModuleRevision;
    std::map<uint8_t, std::array<uint8_t, 256>> nvram;
    std::map<uint16_t, std::string> carriers; // physical drive number -> carrier firmware
};

// A controller as its BMIC commands describe it: an array controller, a host bus adapter, or the
// controller of a storage system reached through one of those. The identity and the devices it
// reaches are fixed at load; the parameters record, the background activity and the rescan count
// change with commands and are read and written under the controller device's mutex.
// The blink timer and the per-drive maintenance flags, as 0x16 set them.
struct MaintenanceState {
    uint32_t duration = 0;
    uint32_t elapsed = 0;
    std::vector<uint8_t> flags; // one per supported physical drive, bit 0 blinks
};

struct ControllerModel {
    // Whether the controller numbers more drives than the legacy payload fields hold, so that its
    // replies carry extended areas.
    bool large() const { return maxLogicalDrives > 32 || maxPhysicalDrives > 128; }
    // The present device with that number, or null.
    Device *numberedDevice(uint16_t number) const;
    // The present local logical drive with that number, or one deleted by a set command (it
    // answers its empty configuration until the number is configured again), or null.
    Device *logicalDrive(uint16_t number) const;
    // The present enclosure at a position, or null.
    Device *enclosure(uint8_t bus, uint8_t selector) const;
    std::vector<const Device *> presentEnclosures() const;
    // Numbers of the present devices of a kind, ascending.
    std::vector<uint16_t> numbersOf(DeviceKind kind) const;
    // Numbers of the present physical and tape drives in the enclosure at a box index.
    std::vector<uint16_t> driveNumbersIn(uint8_t boxIndex) const;
    // Numbers of the present physical drives in external enclosures.
    std::vector<uint16_t> externalDriveNumbers() const;
    std::vector<uint16_t> tapeNumbers() const;
    uint16_t logicalDriveCount() const; // present local logical drives
    // Whether a configuration write to a number that no drive has held may make a new drive there:
    // a local number the controller counts and the library's record can carry.
    bool createsLogicalDrive(uint16_t number) const;

    std::string firmwareRevision;
    std::string serialNumber;
    std::string cacheSerialNumber;
    std::string chassisSerialNumber;
    std::string vendorId;
    std::string productId;
    std::string hardwareName;
    std::string boxProductId; // the external box parameters of a storage system
    uint32_t boardId = 0;
    uint16_t maxLogicalDrives = 32;
    uint16_t maxPhysicalDrives = 128;
    MaintenanceState maintenance;
    bool sas = true;
    bool multiPath = false;
    bool zoning = false;
    bool hbaModeSupported = false; // identify flags of settings the firmware offers
    bool splitCache = false;
    // Storage-system controllers are reached through facets whose option byte swaps the drive
    // number of IDENTIFY PHYSICAL DRIVE into the low byte of the request parameter.
    bool swappedDriveNumbers = false;
    uint8_t protocolChipCount = 1;
    uint8_t drivesPerBus = 0;
    uint8_t slot = 255;
    Redundancy redundancy;
    RaidFeatures raid;
    HostSide host;
    std::vector<ControllerPort> ports;
    uint16_t cacheMemoryMB = 0;
    uint8_t readCachePercent = 0;
    CacheMemory cacheMemory;
    bool alternateCacheAlgorithm = false;
    uint8_t batteries = 0;
    uint32_t expansionMemory = 0;
    uint16_t surfaceDelay = 0;
    SurfaceAnalysis surface;
    uint16_t mnpDelay = 0;
    bool gasGauge = false;            // reports SSD wear in IDENTIFY PHYSICAL DRIVE
    bool driveAuthentication = false; // authenticates drives and carriers
    // Status senses of a logical drive until a changed layout is in place; 0: at once.
    uint16_t transformationSenses = 0;

    std::vector<Device *> enclosures;
    std::vector<Device *> logicalDrives;
    std::vector<Device *> tapeDrives;
    std::map<uint16_t, Device *> numbered;
    // Adds a new local logical drive with a free number to the fleet; set by the loader of an
    // array controller, empty for other controllers.
    std::function<Device &(uint16_t number)> addLogicalDrive;

    std::array<uint8_t, 512> parameters{}; // CONTROLLER_PARAMETERS as sensed and set
    bool cacheDisabled = false;            // by 0xC2
    bool parametersSet = false;            // a set command changed them since the load
    // The data of the last BMIC request of each opcode that carried data to the controller.
    std::map<uint8_t, std::vector<uint8_t>> lastDataOut;
    BackgroundActivity background;
    ControllerFirmware firmware;
    uint32_t rescans = 0;
};

} // namespace OstrelSim
