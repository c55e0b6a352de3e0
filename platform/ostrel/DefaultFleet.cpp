/*
 * Supplies the built-in fleet as one JSON text, whose entries refer to each other by number and
 * address. A logical drive lists its members by physical drive number, and a phy's index names the
 * device at its other end: the drives of ctl0 point at expander 258, which points back at drives 0
 * to 6 and at SEP 256. The remote logical drive of ctl0 carries the node name of box0 as its
 * enclosure wwid, and the host access lists of box0 name the port of hba0. A change to one of
 * these values has to be made at both ends.
 */
#include "platform/ostrel/DefaultFleet.h"

namespace OstrelSim {

// The view refers to a string literal, so it stays valid for the whole run. In the raw literal the
// backslashes of the mount point reach the JSON reader as two characters, and a closing
// parenthesis followed by a quote would end the text. Sizes agree with each other: drive 0 has
// 35132 * 255 * 32 = 286677120 blocks, and the RAID 5 drive has twice that, the data of two of its
// three members. Its cylinders would be 70264 and are given as 65535. The adapter's board id
// 2048131137 is 0x7A140041, with the subsystem id in the low half.
std::string_view defaultFleetDescription()
{
    // ctl0 is the machine's SAS controller with two enclosures whose SEPs run firmware 2.10, older
    // than the sample image of images/ (2.14) and above the revision (1.49) below which a backplane
    // must be replaced before an update. The adapter's board id is the server-line vendor id
    // (Boards::kServerLineVendorId) with subsystem id 0x0041; behind it stands one storage system,
    // whose controller reports its firmware revision in its family's four digits ("0300" is 3.00),
    // a node name and two host modes. ctl0 supports drive groups and names its stripe maxima; its
    // logical drive 0 is RAID 1 on drives 0-1, 1 is RAID 5 on drives 2-4 with spare 5, and it sees
    // one remote logical drive. Its drives report temperatures, counters and phys, drive 6 is an
    // unassigned SATA SSD with wear data, and a tape sits in the external enclosure; the controller
    // reports SSD wear and drive authentication. The storage system's drives 0-1 sit in its
    // enclosure. An external array controller (ctl0/eac0, target 32) stands behind ctl0's
    // external port. The other-family controller oc0 presents a SATA SSD that logs its wear and a
    // SAS drive.
    return R"({
  "libraryVersion": "8.60.2.0",
  "controllers": [
    {
      "name": "ctl0",
      "board": "KOLVISH",
      "pci": {"domain": 0, "bus": 3, "device": 0, "function": 0},
      "slot": 1,
      "accessId": "SIMACCID0",
      "serialNumber": "SIMCTL0001",
      "cacheSerialNumber": "SIMCACHE0001",
      "firmwareRevision": "2.50",
      "vendorId": "QUARN",
      "productId": "KOLVISH",
      "cache": {"memoryMB": 1024, "readPercent": 25, "batteries": 1},
      "gasGauge": true, "driveAuthentication": true,
      "raid": {"driveGroups": true, "maxStripeSizes": {"raid01": 1024, "raid45": 512, "raid6": 512}},
      "ports": [
        {"name": "1I", "sasAddress": "50014380029A1C00"},
        {"name": "1E", "external": true, "sasAddress": "50014380029A1C04"}
      ],
      "logicalDrives": [
        {
          "number": 0, "label": "System", "inUse": true,
          "identifier": "600508B1001C4D7A0000000000000000",
          "blocks": 286677120, "faultTolerance": 2, "drives": [0, 1],
          "layout": {"signature": 2712847316, "stripeSize": 256, "dataOffset": 32, "heads": 255, "sectors": 32,
                     "cylinders": 35132},
          "extents": [
            {"number": 1, "offset": 1048576, "size": 107374182400, "mountPoint": "C:\\"}
          ]
        },
        {"number": 1, "label": "Data", "identifier": "600508B1001C4D7A0000000000000001",
         "blocks": 573354240, "faultTolerance": 3, "drives": [2, 3, 4], "spares": [5],
         "layout": {"signature": 2712847317, "stripeSize": 128, "dataOffset": 32, "heads": 255, "sectors": 32,
                    "cylinders": 65535, "parityDistribution": 3}},
        {"number": 0, "remote": true, "label": "Mirror", "identifier": "600508B1001C4D7A00000000000000F0",
         "enclosureProductId": "QEV2410s        ", "enclosureWwid": "50014380029A1B30"}
      ],
      "physicalDrives": [
        {"number": 0, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0000",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 1, "boxIndex": 0, "wwid": "5000C50010A1B200",
         "identify": {"reservedBlocks": 32, "currentTemperature": 30, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 1000000, "sectorsWritten": 500000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 1, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0001",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 2, "boxIndex": 0, "wwid": "5000C50010A1B210",
         "identify": {"reservedBlocks": 32, "currentTemperature": 31, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 2000000, "sectorsWritten": 1000000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 2, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0002",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 3, "boxIndex": 0, "wwid": "5000C50010A1B220",
         "identify": {"reservedBlocks": 32, "currentTemperature": 32, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 3000000, "sectorsWritten": 1500000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 3, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0003",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 4, "boxIndex": 0, "wwid": "5000C50010A1B230",
         "identify": {"reservedBlocks": 32, "currentTemperature": 33, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 4000000, "sectorsWritten": 2000000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 4, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0004",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 5, "boxIndex": 0, "wwid": "5000C50010A1B240",
         "identify": {"reservedBlocks": 32, "currentTemperature": 34, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 5000000, "sectorsWritten": 2500000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 5, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SIMPD0005",
         "firmwareRevision": "HPD6", "rpm": 10000, "blocks": 286749488, "port": "1I", "box": 1,
         "bay": 6, "boxIndex": 0, "wwid": "5000C50010A1B250",
         "identify": {"reservedBlocks": 32, "currentTemperature": 35, "temperatureThreshold": 60, "maximumTemperature": 45, "powerOnHours": 8760},
         "mnp": {"referenceTime": 525600, "sectorsRead": 6000000, "sectorsWritten": 3000000, "hotPlugCount": 1, "seekErrors": 0},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]},
        {"number": 6, "vendorId": "QUARN", "productId": "MK0200GCTYU", "serialNumber": "SIMPD0006",
         "firmwareRevision": "HPG1", "interface": "SATA", "solidState": true, "blocks": 390721968, "port": "1I",
         "box": 1, "bay": 7, "boxIndex": 0, "wwid": "5000C50010A1B260",
         "identify": {"extraDeviceFlags": 1024, "powerOnHours": 2400, "percentEnduranceUsed": 1000,
                      "currentTemperature": 28, "evenMoreDeviceFlags": 192},
         "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]}
      ],
      "tapeDrives": [
        {"number": 8, "vendorId": "QUARN", "productId": "ULTRIUM 5", "firmwareRevision": "Z21U",
         "serialNumber": "SIMTAPE0008", "port": "1E", "box": 2, "bay": 1, "boxIndex": 1}
      ],
      "enclosures": [
        {
          "boxIndex": 0, "box": 1, "port": "1I", "bays": 8, "serialNumber": "SIMENC0001",
          "vendorId": "QUARN", "productId": "Qev26",
          "seps": [
            {"number": 256, "vendorId": "QUARN", "productId": "Qev26", "firmwareRevision": "2.10",
             "wwid": "5001438011A1B200", "phys": [{"attached": 5, "index": 258, "rate": 10}],
             "subcomponents": [{"kind": 1, "version": "1.04"}, {"kind": 6, "version": "2.10"}]}
          ],
          "expanders": [
            {"number": 258, "vendorId": "QUARN", "productId": "SAS EXPANDER",
             "firmwareRevision": "1.20", "wwid": "5001438011A1B2FF", "asicRevision": 3,
             "phys": [{"attached": 2, "index": 0, "rate": 10}, {"attached": 2, "index": 1, "rate": 10},
                      {"attached": 2, "index": 2, "rate": 10}, {"attached": 2, "index": 3, "rate": 10},
                      {"attached": 2, "index": 4, "rate": 10}, {"attached": 2, "index": 5, "rate": 10},
                      {"attached": 1, "index": 6, "rate": 9}, {"attached": 6, "index": 256, "rate": 10},
                      {"attached": 255}]}
          ]
        },
        {
          "boxIndex": 1, "box": 2, "port": "1E", "bays": 12, "serialNumber": "SIMENC0002",
          "external": true, "vendorId": "QUARN", "productId": "Qev26",
          "seps": [
            {"number": 257, "vendorId": "QUARN", "productId": "Qev26", "firmwareRevision": "2.10",
             "wwid": "5001438011A1B300", "phys": [{"attached": 7, "index": 0, "rate": 10}]}
          ]
        }
      ],
      "targets": [
        {"name": "ctl0/eac0", "kind": "controller", "address": "0000000020002041", "vendorId": "QUARN",
         "productId": "QEV3100x", "firmwareRevision": "4.10", "port": "1E", "wwid": "500143800A1B3C00",
         "tbmAddress": "10000007", "enclosureAddress": "500143800A1B3C40"}
      ]
    }
  ],
  "hostBusAdapters": [
    {
      "name": "hba0",
      "boardId": 2048131137,
      "pci": {"domain": 0, "bus": 7, "device": 0, "function": 0},
      "slot": 4,
      "wwnNode": "50014380029A1B20",
      "wwnPort": "50014380029A1B21",
      "serialNumber": "SIMHBA0001",
      "firmwareRevision": "1.10",
      "remoteDevices": [
        {
          "name": "box0", "deviceType": 12, "bus": "FIBRE", "productId": "QEV2410s",
          "serialNumber": "SIMBOXCTL01", "chassisSerialNumber": "SIMBOX0001",
          "firmwareRevision": "0300", "nodeName": "50014380029A1B30",
          "hostModes": [{"number": 1, "name": "Standard"}, {"number": 2, "name": "Clustered"}],
          "redundancy": {"lunOwnership": [0]},
          "hostAccess": {
            "accessControl": true,
            "acl": [{"identifier": "50014380029A1B21", "allDrives": true},
                    {"identifier": "50014380029A1D41", "logicalDrives": [0]}],
            "serverNames": [{"name": "SIMHOST", "identifier": "50014380029A1B21"},
                            {"name": "REMOTEHOST", "identifier": "50014380029A1D41"}],
            "loggedIn": [{"target": 0, "identifier": "50014380029A1B21"}],
            "hostAttributes": [{"identifier": "50014380029A1B21", "hostMode": 2, "name": "SIMHOST"},
                               {"identifier": "50014380029A1D41", "hostMode": 1, "name": "REMOTEHOST"}]
          },
          "logicalDrives": [
            {"number": 0, "label": "Shared", "identifier": "600508B1001C4D7A00000000000000B0",
             "blocks": 286677120, "faultTolerance": 2, "drives": [0, 1],
             "layout": {"signature": 2712847318, "stripeSize": 256, "heads": 255, "sectors": 32, "cylinders": 35132}}
          ],
          "physicalDrives": [
            {"number": 0, "vendorId": "QUARN", "productId": "EG0300FBDBR", "serialNumber": "SIMBOXPD00",
             "firmwareRevision": "HPD4", "rpm": 10000, "blocks": 585937500, "box": 1, "bay": 1, "boxIndex": 0},
            {"number": 1, "vendorId": "QUARN", "productId": "EG0300FBDBR", "serialNumber": "SIMBOXPD01",
             "firmwareRevision": "HPD4", "rpm": 10000, "blocks": 585937500, "box": 1, "bay": 2, "boxIndex": 0}
          ],
          "enclosures": [
            {"boxIndex": 0, "box": 1, "bays": 12, "serialNumber": "SIMBOXENC01",
             "vendorId": "QUARN", "productId": "QEV2410s",
             "seps": [{"number": 256, "vendorId": "QUARN", "productId": "QEV2410s SEP",
                       "firmwareRevision": "3.00", "wwid": "500143800A1B2C10",
                       "phys": [{"attached": 2, "index": 0, "rate": 10}]}]}
          ]
        }
      ]
    }
  ],
  "otherControllers": [
    {
      "name": "oc0", "description": "Embedded SAS/SATA", "pci": {"bus": 0, "device": 31, "function": 2},
      "drives": [
        {"protocol": "SATA", "productId": "SIM SATA SSD 120", "serialNumber": "SIMSATA0001",
         "firmwareRevision": "ABCD5DV1", "solidState": true, "blocks": 234441648, "wwid": "5002538E40A1B2C0",
         "wear": {"powerOnHours": 1000, "enduranceUsed": 2500}},
        {"protocol": "SAS", "vendorId": "QUARN", "productId": "SIM300SAS", "serialNumber": "SIMSAS0001",
         "firmwareRevision": "HPD3", "rpm": 15000, "blocks": 585937500, "wwid": "5000C500A1B2C3D0"}
      ]
    }
  ]
})";
}

} // namespace OstrelSim
