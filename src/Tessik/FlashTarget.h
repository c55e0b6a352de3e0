#pragma once

#include "core/Device.h"

#include <set>
#include <string>

// One unit of work for the flash run: the controller through which the processors are flashed, and
// either the product id of the processors it covers (single domain) or the controller's active
// path ports, flashed port by port in their text order (dual domain).
class FlashTarget {
public:
    enum Action : int { NONE = 0, DOWNGRADE = 1, REWRITE = 2, UPGRADE = 3 };

    Core::DevicePtr device;
    // The product id left-justified and blank-padded to 16 characters; empty for dual domain.
    std::string name;
    bool dualDomain = false;
    std::set<std::string> ports;

    void setAction(int action) { action_ = action; }
    int getAction() const { return action_; }
    void setVersion(const std::string &version) { version_ = version; }
    const std::string &getVersion() const { return version_; }
    // By byte-wise text order: -1, 0 or 1. Version choices use the version parser instead; this
    // order serves sorting and display only.
    int compareVersion(const std::string &other) const;

private:
    int action_ = NONE;
    std::string version_;
};
