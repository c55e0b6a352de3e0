#include "platform/ostrel/DefaultFleet.h"

namespace OstrelSim {

std::string_view defaultFleetDescription() {
  // The adapter's board id is the server-line vendor id (Boards::kServerLineVendorId) with
  // subsystem id 0x0041.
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
      "firmwareRevision": "2.50",
      "logicalDrives": [
        {
          "number": 0, "label": "System", "inUse": true,
          "identifier": "600508B1001C4D7A0000000000000000",
          "extents": [
            {"number": 1, "offset": 1048576, "size": 107374182400, "mountPoint": "C:\\"}
          ]
        },
        {"number": 1, "label": "Data", "identifier": "600508B1001C4D7A0000000000000001"}
      ],
      "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}]
    },
    {
      "name": "ctl1",
      "board": "VEXMOR",
      "pci": {"domain": 0, "bus": 5, "device": 0, "function": 0},
      "slot": 3,
      "accessId": "SIMACCID1",
      "serialNumber": "SIMCTL0002",
      "firmwareRevision": "5.12",
      "logicalDrives": [
        {"number": 0, "label": "Volume", "inUse": true,
         "identifier": "600508B1001C4D7A0000000000000100"},
        {"number": 1, "label": "Shared", "remote": true,
         "identifier": "600508B1001C4D7A0000000000000101",
         "enclosureProductId": "QEV2410s", "enclosureWwid": "500143800A1B2C00"}
      ],
      "physicalDrives": [{"number": 0}, {"number": 1}],
      "tapeDrives": [{"number": 5}]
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
      "remoteDevices": [
        {"name": "box0", "deviceType": 12, "bus": "FIBRE", "productId": "QEV2410s"}
      ]
    }
  ]
})";
}

}  // namespace OstrelSim
