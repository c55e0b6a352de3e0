#pragma once

#include <string>
#include <vector>

// What the SEP inspection learned of one applicable enclosure processor.
struct SEPInfo {
    float activeVersion = 0;
    std::string activeVersionText;
    int updateNeeded = 0;
    std::string productId;
    std::string displayName;
    bool flash = false;
    // Filled in dual-domain mode only.
    std::string activePathBox;
    std::string activePathPort;
};

// One enclosure on a controller port.
struct EnclosureInfo {
    std::string port;
    std::string box;
    std::vector<SEPInfo> processors;
    bool needsFlash = false;
};

// One controller port.
struct PortInfo {
    std::string slot;
    std::vector<EnclosureInfo> enclosures;
    int needsFlash = 0;
};
