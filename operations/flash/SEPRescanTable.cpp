#include "operations/flash/SEPRescanTable.h"

#include "operations/common/EnclosureDeviceIdentity.h"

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

// A report that could not be read is not asked again within the rescan: it leaves no entries.
SEPRescanTable::Behind &SEPRescanTable::behind(const Core::DevicePtr &controller, ConcreteSCSIDevice &scsi)
{
    const auto [place, added] = controllers_.try_emplace(controller.get());
    Behind &found = place->second;
    if (!added)
        return found;
    Operations::forEachDeviceBehind(scsi, Operations::EnclosureDeviceType::SEP,
                                    [&found](const OSTREL_PASSTHRU_TARGET &target) {
                                        found.entries.push_back(target);
                                        return true;
                                    });
    found.candidates.resize(found.entries.size());
    return found;
}

// The candidate is a detached processor, dropped after its identify: the tree is not changed.
const SEPRescanTable::Candidate &SEPRescanTable::identify(Behind &behind, std::size_t index,
                                                          const Core::DevicePtr &controller, BMICDevice &bmic)
{
    std::optional<Candidate> &candidate = behind.candidates[index];
    if (candidate)
        return *candidate;
    candidate.emplace();
    const Common::shared_ptr<Schema::SEP> detached(new Schema::SEP(behind.entries[index]));
    candidate->identified =
        Schema::IdentifyPhysicalDevice(controller, bmic, detached->GetSEPNumber(), candidate->reply).IsSuccess();
    return *candidate;
}
