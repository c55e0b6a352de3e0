#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/DevicePtr.h"
#include "foundation/CopyPtr.h"
#include "platform/ostrel/include/ostrel.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class BMICDevice;
class ConcreteSCSIDevice;

namespace Core {
class Device;
}

// What one rescan of a controller shows of the enclosure processors behind it: its report of
// physical LUNs and each processor entry's identify reply, each asked when a search first needs it
// and kept once it succeeded. The answers cannot change between the searches of one rescan, so
// every processor looked for after it walks the same entries in the same order and finds what a
// walk of its own would find, while the controller answers each question once instead of once per
// search. A failure is not kept: it ends only the search that met it, and the next search asks
// again, so one transient failure does not fail the processors looked for after it. A table
// serves one rescan: a new rescan needs a new table. Used from one thread at a time.
class SEPRescanTable {
public:
    // An entry as identified: the reply holds what the command received (zeros when nothing came
    // back); a search whose identify of an entry failed still checks it, and then stops.
    struct Candidate {
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        bool identified = false;
    };
    // The answer says whether to go on.
    using Visit = std::function<bool(const Candidate &candidate)>;

    SEPRescanTable();
    ~SEPRescanTable();
    SEPRescanTable(const SEPRescanTable &) = delete;
    SEPRescanTable &operator=(const SEPRescanTable &) = delete;

    // Visits the processor entries behind the controller in the report's order until a visit
    // answers false or an entry that could not be identified has been visited. Nothing is visited
    // when the report could not be read.
    void search(const Core::DevicePtr &controller, BMICDevice &bmic, ConcreteSCSIDevice &scsi, const Visit &visit);

private:
    struct Behind {
        bool read = false;
        std::vector<OSTREL_PASSTHRU_TARGET> entries;
        std::vector<std::optional<Candidate>> candidates;
    };

    Behind &behind(const Core::DevicePtr &controller, ConcreteSCSIDevice &scsi);
    static const Candidate &identify(Behind &behind, std::size_t index, const Core::DevicePtr &controller,
                                     BMICDevice &bmic);

    std::map<const Core::Device *, Behind> controllers_;
};
