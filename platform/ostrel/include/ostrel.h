#pragma once

// The device-information library: nine functions with C linkage that enumerate controllers,
// adapters and drives and carry BMIC, SCSI and pass-through requests to them. Handles are opaque
// pointers; results are 32-bit, 0 meaning success unless said otherwise.
//
// Records are packed and keep their field order; every pointer and handle field is pointer-sized,
// so on a 64-bit build the offsets after a pointer move. A caller passes sizeof the record as its
// length, and the library refuses any other length. On a 32-bit build the records have the sizes
// and offsets that the library has always had; the static_asserts below hold both layouts.

#include <cstddef>
#include <cstdint>

#define OSTREL_API __attribute__((visibility("default")))

// Library status codes. NOT_SUPPORTED: a class, type or code the object does not offer;
// INVALID_PARAMETER: also a record of the wrong length; NO_DEVICE: nothing at a pass-through
// address; NO_MORE_OBJECTS: nothing at this or any later index.
inline constexpr uint32_t OSTREL_STATUS_SUCCESS = 0;
inline constexpr uint32_t OSTREL_STATUS_NO_MORE_OBJECTS = 3;
inline constexpr uint32_t OSTREL_STATUS_NOT_READY = 0x80000001;
inline constexpr uint32_t OSTREL_STATUS_NOT_SUPPORTED = 0x80000004;
inline constexpr uint32_t OSTREL_STATUS_INVALID_PARAMETER = 0x80000005;
inline constexpr uint32_t OSTREL_STATUS_NO_DEVICE = 0x80000006;
inline constexpr uint32_t OSTREL_STATUS_INVALID_HANDLE = 0x80000008;
inline constexpr uint32_t OSTREL_STATUS_BUFFER_UNDERRUN = 0x8000000C;
inline constexpr uint32_t OSTREL_STATUS_BUFFER_OVERRUN = 0x8000000D;

// Classes opened with OstrelOpenObject (parent 0). The flag marks a top-level class; the class
// without it names the same collection.
inline constexpr uint32_t OSTREL_CLASS_TOP_LEVEL_FLAG = 0x4000;
inline constexpr uint32_t OSTREL_CLASS_HOST_BUS_ADAPTERS = 0x4001;
inline constexpr uint32_t OSTREL_CLASS_ARRAY_CONTROLLERS = 0x4002;
inline constexpr uint32_t OSTREL_CLASS_OTHER_CONTROLLERS = 5;

// Child classes enumerated with OstrelEnumObject.
inline constexpr uint32_t OSTREL_CLASS_MEMBER = 0x8000;
inline constexpr uint32_t OSTREL_CLASS_LOGICAL_DRIVE = 0x8003;
inline constexpr uint32_t OSTREL_CLASS_PHYSICAL_DRIVE = 0x8005;
inline constexpr uint32_t OSTREL_CLASS_TAPE_DRIVE = 0x8007;
inline constexpr uint32_t OSTREL_CLASS_DISK_EXTENT = 0x8008;
inline constexpr uint32_t OSTREL_CLASS_LOCAL_LOGICAL_DRIVE = 0x8009;
inline constexpr uint32_t OSTREL_CLASS_REMOTE_LOGICAL_DRIVE = 0x800A;
inline constexpr uint32_t OSTREL_CLASS_FAILED_CONTROLLER = 0x800B;
inline constexpr uint32_t OSTREL_CLASS_OTHER_CONTROLLER = 0x800C;
inline constexpr uint32_t OSTREL_CLASS_OTHER_PHYSICAL_DRIVE = 0x800D;
inline constexpr uint32_t OSTREL_CLASS_REMOTE_DEVICE = 0xC001;

// Information types read with OstrelGetObjectInfo.
inline constexpr uint32_t OSTREL_INFO_HOST_DEVICE = 1;
inline constexpr uint32_t OSTREL_INFO_FIBRE_DEVICE = 2;
inline constexpr uint32_t OSTREL_INFO_LOGICAL_DRIVE_NUMBER = 4;
inline constexpr uint32_t OSTREL_INFO_REMOTE_DEVICE = 6;
inline constexpr uint32_t OSTREL_INFO_LOGICAL_DRIVE = 7;
inline constexpr uint32_t OSTREL_INFO_CONTROLLER_FEATURES = 8;
inline constexpr uint32_t OSTREL_INFO_DISK_EXTENT = 9;
inline constexpr uint32_t OSTREL_INFO_DRIVE_NUMBER = 11;
inline constexpr uint32_t OSTREL_INFO_ATTACHED_DRIVE = 15;
inline constexpr uint32_t OSTREL_INFO_CONTROLLER = 16;

// Codes written with OstrelSetObjectInfo.
inline constexpr uint32_t OSTREL_SET_RESCAN = 0x6001;                 // 10 zero bytes
inline constexpr uint32_t OSTREL_SET_LOGICAL_DRIVES_CHANGED = 0x6002; // 2 zero bytes
inline constexpr uint32_t OSTREL_SET_EVENT_CALLBACK = 0x6003;         // handle 0
inline constexpr uint32_t OSTREL_SET_EVENT_WITHDRAW = 0x6004;         // handle 0

// Control codes of OstrelControlObject.
inline constexpr uint32_t OSTREL_CONTROL_BMIC = 0x8001;
inline constexpr uint32_t OSTREL_CONTROL_SCSI = 0x8002;
inline constexpr uint32_t OSTREL_CONTROL_PASSTHRU = 0x8005;

// Direction codes of OstrelControlObject. The two controller-level codes are SCSI-only and are
// accepted only by a controller whose features (information type 8) carry
// OSTREL_FEATURE_CONTROLLER_DIRECTIONS.
inline constexpr uint32_t OSTREL_DIRECTION_IN = 1;   // data from the device
inline constexpr uint32_t OSTREL_DIRECTION_OUT = 2;  // data to the device
inline constexpr uint32_t OSTREL_DIRECTION_NONE = 3; // no data
inline constexpr uint32_t OSTREL_DIRECTION_CONTROLLER_OUT = 0x51;
inline constexpr uint32_t OSTREL_DIRECTION_CONTROLLER_NONE = 0x52;
inline constexpr uint32_t OSTREL_FEATURE_CONTROLLER_DIRECTIONS = 2;

// OstrelOption.
inline constexpr uint32_t OSTREL_OPTION_BUS_RESCAN = 1;
inline constexpr uint32_t OSTREL_OPTION_READ = 0;
inline constexpr uint32_t OSTREL_OPTION_SET = 1;

// Notification kinds of an event callback: the device set changed, or a device's state did.
inline constexpr uint32_t OSTREL_NOTIFY_CONFIGURATION = 1;
inline constexpr uint32_t OSTREL_NOTIFY_STATUS = 2;

// Called by the library on a thread of its own with the notification kind, an event number, 0 and
// the context given at registration; the answer is not looked at.
typedef uint32_t (*OSTREL_EVENT_CALLBACK)(uint32_t kind, uint32_t event, uint32_t reserved, void *context);

#pragma pack(push, 1)

// Control code 0x8001.
typedef struct _OSTREL_BMIC_REQUEST {
    uint8_t opcode;
    uint32_t parameter;
    uint16_t index;
    void *data;
    uint32_t dataLength;
    uint32_t requestWord;
    void *sense;
    uint32_t senseLength;   // in: size of the sense buffer; out: sense bytes returned
    uint8_t scsiStatus;     // out
    uint16_t commandStatus; // out
    uint32_t tag;
} OSTREL_BMIC_REQUEST;

// Control code 0x8002.
typedef struct _OSTREL_SCSI_REQUEST {
    void *cdb;
    uint8_t cdbLength;
    void *data;
    uint32_t dataLength;
    uint32_t reserved;
    uint32_t requestWord;
    uint8_t scsiStatus; // out
    void *sense;
    uint32_t senseLength;   // in: size of the sense buffer; out: sense bytes returned
    uint16_t commandStatus; // out
} OSTREL_SCSI_REQUEST;

// Control code 0x8005: a SCSI request for the device at an 8-byte address behind the controller.
typedef struct _OSTREL_PASSTHRU_REQUEST {
    uint8_t address[8];
    OSTREL_SCSI_REQUEST request;
} OSTREL_PASSTHRU_REQUEST;

// A device behind a controller as the callers keep it: the controller's handle and the address.
typedef struct _OSTREL_PASSTHRU_TARGET {
    void *handle;
    uint8_t address[8];
} OSTREL_PASSTHRU_TARGET;

// Code 0x6003.
typedef struct _OSTREL_EVENT_REGISTRATION {
    uint32_t kind;
    uint32_t delayTolerance; // seconds
    OSTREL_EVENT_CALLBACK callback;
    void *context;
} OSTREL_EVENT_REGISTRATION;

// Code 0x6004.
typedef struct _OSTREL_EVENT_WITHDRAWAL {
    uint32_t kind;
    void *context;
} OSTREL_EVENT_WITHDRAWAL;

// Information type 1.
typedef struct _OSTREL_HOST_DEVICE_INFO {
    uint32_t busType;      // 0 ISA, 1 EISA, 2 PCI, 3 SCSI, 4 Fibre
    uint32_t locationKind; // 0 cell-based location, 1 plain slot
    uint16_t slot;         // 255 unknown
    uint16_t cabinet;
    uint16_t cell;
    uint16_t ioCabinet;
    uint16_t ioBay;
    uint16_t ioChassis;
    uint32_t eisaBoardId;
    uint8_t reserved1[4];
    uint32_t pciBoardId;
    int16_t pciDomain; // -1 unknown
    uint8_t pciBus;    // 255 unknown, as device and function
    uint8_t pciDevice;
    uint8_t pciFunction;
    uint8_t reserved2[576];
    uint16_t bladeSlot; // 255 none
    uint16_t lockupCode;
    uint8_t reserved3[1];
} OSTREL_HOST_DEVICE_INFO;

// Information type 2.
typedef struct _OSTREL_FIBRE_DEVICE_INFO {
    uint8_t wwnNode[8];
    uint8_t wwnPort[8];
    uint8_t reserved[8];
} OSTREL_FIBRE_DEVICE_INFO;

// Information type 4.
typedef struct _OSTREL_LOGICAL_DRIVE_NUMBER_INFO {
    uint8_t reserved1;
    uint8_t number;
    uint8_t reserved2;
} OSTREL_LOGICAL_DRIVE_NUMBER_INFO;

// Information type 6.
typedef struct _OSTREL_REMOTE_DEVICE_INFO {
    uint16_t deviceType; // SCSI peripheral device type; 12 storage array controller
    uint8_t busType;
    uint8_t reserved1[8];
    char productId[16];
    uint8_t reserved2[3];
    uint8_t address; // the device's SCSI address on a SCSI bus
    uint8_t reserved3[41];
} OSTREL_REMOTE_DEVICE_INFO;

// Information type 7.
typedef struct _OSTREL_LOGICAL_DRIVE_INFO {
    char label[24];
    uint16_t flags; // bit 0: in use
    uint8_t identifier[16];
    char enclosureProductId[16];
    uint8_t enclosureWwid[8];
    uint8_t remote;
    uint8_t reserved[256];
} OSTREL_LOGICAL_DRIVE_INFO;

// Information type 8.
typedef struct _OSTREL_CONTROLLER_FEATURES {
    uint32_t reserved[2];
    uint32_t features;
} OSTREL_CONTROLLER_FEATURES;

// Information type 9. The caller sets mountPointValid to 1 before the read.
typedef struct _OSTREL_DISK_EXTENT_INFO {
    uint32_t number;
    uint64_t offset; // bytes
    uint64_t size;   // bytes
    uint32_t mountPointValid;
    char mountPoint[512];
} OSTREL_DISK_EXTENT_INFO;

// Information type 11.
typedef struct _OSTREL_DRIVE_NUMBER_INFO {
    uint32_t number;
} OSTREL_DRIVE_NUMBER_INFO;

// Information type 15.
typedef struct _OSTREL_ATTACHED_DRIVE_INFO {
    uint8_t reserved1[6];
    uint8_t protocol; // 1 SAS, 2 or 3 SATA
    uint8_t reserved2[622];
} OSTREL_ATTACHED_DRIVE_INFO;

// Information type 16.
typedef struct _OSTREL_CONTROLLER_INFO {
    uint8_t pciBus;
    uint8_t pciDevice;
    uint8_t pciFunction;
    uint8_t reserved1[2];
    char description[80];
    char deviceName[80];
    uint8_t reserved2[160];
    uint8_t presentFlag;
    uint32_t boardId;
} OSTREL_CONTROLLER_INFO;

#pragma pack(pop)

extern "C" {

OSTREL_API uint32_t OstrelInitStatus(void);
OSTREL_API uint32_t OstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                                     uint32_t reserved2);
OSTREL_API uint32_t OstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child,
                                     uint32_t reserved1, uint32_t reserved2);
OSTREL_API uint32_t OstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer,
                                        uint32_t *length);
OSTREL_API uint32_t OstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length);
OSTREL_API uint32_t OstrelControlObject(void *handle, uint32_t code, uint32_t direction, void *request,
                                        uint32_t *length, uint32_t reserved1, uint32_t reserved2);
OSTREL_API uint32_t OstrelCloseObject(void *handle);
OSTREL_API uint32_t OstrelOption(uint32_t option, uint32_t *value, uint32_t set);
// Non-zero when the buffer holds the zero-terminated version text.
OSTREL_API uint32_t OstrelGetVersion(char *buffer, uint32_t length);

} // extern "C"

// Layouts without pointers are the same on every build.
static_assert(sizeof(OSTREL_HOST_DEVICE_INFO) == 618);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, eisaBoardId) == 20);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, pciBoardId) == 28);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, pciDomain) == 32);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, pciFunction) == 36);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, bladeSlot) == 613);
static_assert(offsetof(OSTREL_HOST_DEVICE_INFO, lockupCode) == 615);
static_assert(sizeof(OSTREL_FIBRE_DEVICE_INFO) == 24);
static_assert(sizeof(OSTREL_LOGICAL_DRIVE_NUMBER_INFO) == 3);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_NUMBER_INFO, number) == 1);
static_assert(sizeof(OSTREL_REMOTE_DEVICE_INFO) == 72);
static_assert(offsetof(OSTREL_REMOTE_DEVICE_INFO, productId) == 11);
static_assert(offsetof(OSTREL_REMOTE_DEVICE_INFO, address) == 30);
static_assert(sizeof(OSTREL_LOGICAL_DRIVE_INFO) == 323);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_INFO, flags) == 24);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_INFO, identifier) == 26);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_INFO, enclosureProductId) == 42);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_INFO, enclosureWwid) == 58);
static_assert(offsetof(OSTREL_LOGICAL_DRIVE_INFO, remote) == 66);
static_assert(sizeof(OSTREL_CONTROLLER_FEATURES) == 12);
static_assert(offsetof(OSTREL_CONTROLLER_FEATURES, features) == 8);
static_assert(sizeof(OSTREL_DISK_EXTENT_INFO) == 536);
static_assert(offsetof(OSTREL_DISK_EXTENT_INFO, size) == 12);
static_assert(offsetof(OSTREL_DISK_EXTENT_INFO, mountPointValid) == 20);
static_assert(offsetof(OSTREL_DISK_EXTENT_INFO, mountPoint) == 24);
static_assert(sizeof(OSTREL_DRIVE_NUMBER_INFO) == 4);
static_assert(sizeof(OSTREL_ATTACHED_DRIVE_INFO) == 629);
static_assert(offsetof(OSTREL_ATTACHED_DRIVE_INFO, protocol) == 6);
static_assert(sizeof(OSTREL_CONTROLLER_INFO) == 330);
static_assert(offsetof(OSTREL_CONTROLLER_INFO, description) == 5);
static_assert(offsetof(OSTREL_CONTROLLER_INFO, deviceName) == 85);
static_assert(offsetof(OSTREL_CONTROLLER_INFO, presentFlag) == 325);
static_assert(offsetof(OSTREL_CONTROLLER_INFO, boardId) == 326);

#if UINTPTR_MAX == 0xFFFFFFFFu
// The library's own layouts, with 32-bit pointers.
static_assert(sizeof(OSTREL_BMIC_REQUEST) == 34);
static_assert(offsetof(OSTREL_BMIC_REQUEST, index) == 5);
static_assert(offsetof(OSTREL_BMIC_REQUEST, data) == 7);
static_assert(offsetof(OSTREL_BMIC_REQUEST, dataLength) == 11);
static_assert(offsetof(OSTREL_BMIC_REQUEST, requestWord) == 15);
static_assert(offsetof(OSTREL_BMIC_REQUEST, sense) == 19);
static_assert(offsetof(OSTREL_BMIC_REQUEST, senseLength) == 23);
static_assert(offsetof(OSTREL_BMIC_REQUEST, scsiStatus) == 27);
static_assert(offsetof(OSTREL_BMIC_REQUEST, commandStatus) == 28);
static_assert(offsetof(OSTREL_BMIC_REQUEST, tag) == 30);
static_assert(sizeof(OSTREL_SCSI_REQUEST) == 32);
static_assert(offsetof(OSTREL_SCSI_REQUEST, cdbLength) == 4);
static_assert(offsetof(OSTREL_SCSI_REQUEST, data) == 5);
static_assert(offsetof(OSTREL_SCSI_REQUEST, dataLength) == 9);
static_assert(offsetof(OSTREL_SCSI_REQUEST, reserved) == 13);
static_assert(offsetof(OSTREL_SCSI_REQUEST, requestWord) == 17);
static_assert(offsetof(OSTREL_SCSI_REQUEST, scsiStatus) == 21);
static_assert(offsetof(OSTREL_SCSI_REQUEST, sense) == 22);
static_assert(offsetof(OSTREL_SCSI_REQUEST, senseLength) == 26);
static_assert(offsetof(OSTREL_SCSI_REQUEST, commandStatus) == 30);
static_assert(sizeof(OSTREL_PASSTHRU_REQUEST) == 40);
static_assert(offsetof(OSTREL_PASSTHRU_REQUEST, request) == 8);
static_assert(sizeof(OSTREL_PASSTHRU_TARGET) == 12);
static_assert(sizeof(OSTREL_EVENT_REGISTRATION) == 16);
static_assert(offsetof(OSTREL_EVENT_REGISTRATION, callback) == 8);
static_assert(offsetof(OSTREL_EVENT_REGISTRATION, context) == 12);
static_assert(sizeof(OSTREL_EVENT_WITHDRAWAL) == 8);
static_assert(offsetof(OSTREL_EVENT_WITHDRAWAL, context) == 4);
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// x86-64: the same fields, each pointer eight bytes wide.
static_assert(sizeof(OSTREL_BMIC_REQUEST) == 42);
static_assert(offsetof(OSTREL_BMIC_REQUEST, data) == 7);
static_assert(offsetof(OSTREL_BMIC_REQUEST, dataLength) == 15);
static_assert(offsetof(OSTREL_BMIC_REQUEST, sense) == 23);
static_assert(offsetof(OSTREL_BMIC_REQUEST, senseLength) == 31);
static_assert(offsetof(OSTREL_BMIC_REQUEST, scsiStatus) == 35);
static_assert(offsetof(OSTREL_BMIC_REQUEST, commandStatus) == 36);
static_assert(offsetof(OSTREL_BMIC_REQUEST, tag) == 38);
static_assert(sizeof(OSTREL_SCSI_REQUEST) == 44);
static_assert(offsetof(OSTREL_SCSI_REQUEST, cdbLength) == 8);
static_assert(offsetof(OSTREL_SCSI_REQUEST, data) == 9);
static_assert(offsetof(OSTREL_SCSI_REQUEST, scsiStatus) == 29);
static_assert(offsetof(OSTREL_SCSI_REQUEST, sense) == 30);
static_assert(offsetof(OSTREL_SCSI_REQUEST, senseLength) == 38);
static_assert(offsetof(OSTREL_SCSI_REQUEST, commandStatus) == 42);
static_assert(sizeof(OSTREL_PASSTHRU_REQUEST) == 52);
static_assert(sizeof(OSTREL_PASSTHRU_TARGET) == 16);
static_assert(sizeof(OSTREL_EVENT_REGISTRATION) == 24);
static_assert(offsetof(OSTREL_EVENT_REGISTRATION, context) == 16);
static_assert(sizeof(OSTREL_EVENT_WITHDRAWAL) == 12);
#endif
