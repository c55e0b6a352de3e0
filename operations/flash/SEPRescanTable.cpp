#include "operations/flash/SEPRescanTable.h"

#include "operations/common/EnclosureDeviceIdentity.h"

#include "core/UniqueIdTag.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/SEP.h"
#include "transport/ConcreteSCSIDevice.h"

SEPRescanTable::SEPRescanTable() = default;

SEPRescanTable::~SEPRescanTable() = default;

void SEPRescanTable::search(const Core::DevicePtr &controller, BMICDevice &bmic, ConcreteSCSIDevice &scsi,
                            const Visit &visit)
{
    Behind &entries = behind(controller, scsi);
    for (std::size_t index = 0; index < entries.entries.size(); ++index) {
        const Candidate &candidate = identify(entries, index, controller, bmic);
        if (!visit(candidate) || !candidate.identified)
            return;
    }
}

// A report that could not be read leaves no entries for the search that asked, and is asked again
// by the next one, as a failed identify is.
SEPRescanTable::Behind &SEPRescanTable::behind(const Core::DevicePtr &controller, ConcreteSCSIDevice &scsi)
{
    Behind &found = controllers_[controller.get()];
    if (found.read)
        return found;
    found.entries.clear();
    found.read = Operations::forEachDeviceBehind(scsi, Operations::EnclosureDeviceType::SEP,
                                                 [&found](const OSTREL_PASSTHRU_TARGET &target) {
                                                     found.entries.push_back(target);
                                                     return true;
                                                 });
    if (!found.read)
        found.entries.clear();
    found.candidates.assign(found.entries.size(), std::nullopt);
    return found;
}

// The candidate is a detached processor, dropped after its identify: the tree is not changed. A
// failed identify is not kept: it ends the search that met it, and the next search to reach the
// entry asks again, so one transient failure does not fail every processor listed after it.
const SEPRescanTable::Candidate &SEPRescanTable::identify(Behind &behind, std::size_t index,
                                                          const Core::DevicePtr &controller, BMICDevice &bmic)
{
    std::optional<Candidate> &candidate = behind.candidates[index];
    if (candidate && candidate->identified)
        return *candidate;
    candidate.emplace();
    const Common::shared_ptr<Schema::SEP> detached(new Schema::SEP(behind.entries[index]));
    candidate->identified = Schema::IdentifyPhysicalDevice(controller, bmic, detached->GetSEPNumber(), candidate->reply,
                                                           Core::UniqueIdTag::kSEP)
                                .IsSuccess();
    return *candidate;
}
