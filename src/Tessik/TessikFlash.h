#pragma once

#include "src/Tessik/FlashRecords.h"
#include "src/Tessik/FlashTarget.h"
#include "src/Tessik/PellisComponent.h"

#include "core/Capability.h"
#include "core/Device.h"

#include <string>
#include <vector>

// The flash engine: the update's options from the host's command line, the session status, and the
// flash targets that discovery finds. One object lives from the component's load to process end,
// registered as the session singleton (`createEngine`).
class TessikFlash : public PellisComponent {
public:
    TessikFlash();
    ~TessikFlash() override;

    // Parses the options and, when they are usable, opens the session. Answers the status: 0 or 4
    // after usable options, 7 after rejected ones, 5 after the help text (the status is then 4).
    int init(int argc, const char *const *argv);
    // True when the options are usable. The first argument is the program path.
    bool parseOptions(int argc, const char *const *argv);
    // Lets the next query run discovery again, from an empty target list.
    void reset() override;
    void getTargets(std::vector<FlashTarget> &targets) const { targets = flashTargets_; }
    std::vector<FlashTarget> &flashTargets() { return flashTargets_; }

    bool isDiscovered() const { return discovered_; }
    void setDiscovered(bool discovered) { discovered_ = discovered; }
    bool isDualDomain() const { return dualDomain_; }
    void setDualDomain(bool dualDomain) { dualDomain_ = dualDomain; }

    // Reads the whole file into the engine's ROM image: 0, or 7 with one console and one log line.
    int readRomImage(const std::string &fileName);

    // Whether the product id begins with one of the "/t" ids; logs the answer.
    bool isApplicable(const std::string &productId) const;
    // The "/t" ids joined by ", ".
    static std::string applicableProductsText();
    static std::string enclosureModelName(const std::string &productId);

    // Decides for each flashable SEP below the device whether the ROM image applies and whether it
    // is to be flashed, records it in the enclosure and, in discovery mode, in the report. In
    // dual-domain mode only the SEPs on the port are taken, highest box first, and the unique ids
    // that the device's flash operation accepts go to the matched list. True when some SEP is to be
    // flashed and the flash may go ahead; always false in discovery mode.
    bool inspectSeps(const Core::DevicePtr &device, EnclosureInfo &enclosure, const std::string &port,
                     Core::DeviceList &seps, std::vector<std::string> &matchedIds);

    // Only blanks count.
    static std::string trimSpaces(const std::string &text);
    static std::string getAttributeText(const Core::DevicePtr &device, const char *name, const std::string &fallback);
    static void logAttributeValue(const std::string &name, const std::string &value);
    static void logAttributes(const Core::DevicePtr &device);
    static void logAttribute(const Core::DevicePtr &device, const char *name);

private:
    // Applies one option; false when parsing stops (help shown, or an option that cannot be read).
    bool applyOption(char letter, const std::string &value, const char *programPath);
    bool checkFlashValues();
    void inspectSep(const Core::DevicePtr &sep, EnclosureInfo &enclosure, const Core::CapabilityPtr &acceptedIds,
                    std::vector<std::string> &matchedIds, float romVersion, float &minVersion, bool &any);
    bool backplaneAdvisory(float minVersion, float romVersion) const;

    bool discovered_ = false;
    bool dualDomain_ = false;
    std::vector<FlashTarget> flashTargets_;
};

// Makes the engine and registers it as the session singleton.
TessikFlash *createEngine();
// The registered engine; raises the assertion "SC_Ptr != 0" when none is registered.
TessikFlash &engine();

// "1.0.0.8 - Build local - Jan 18 2012 06:13:21".
extern const char engineVersionText[];

// Logs a device attribute in readable form ("NAME = VALUE"), or that it is not available.
void logDeviceAttribute(const Core::DevicePtr &device, const char *name);
