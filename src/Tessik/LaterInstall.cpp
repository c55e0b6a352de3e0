/*
 * Maps flash targets to their processors, and checks before a later install that those processors
 * still answer. noteDiscoveredProcessors takes the snapshots and findTargetsAgain compares them
 * with a new enumeration, so the first has to run before the second: with no snapshots nothing can
 * be missing, and the check passes.
 */
#include "src/Tessik/TessikFlash.h"

#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "module/DeviceFactory.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "schema/Vocabulary.h"

Core::DeviceList TessikFlash::processorsOf(const FlashTarget &target)
{
    if (!target.dualDomain)
        return processorsOfProduct(target.device, target.name);
    Core::DeviceList processors;
    for (const Core::DevicePtr &sep :
         devicesOfType(target.device, ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_FLASH_SEP_FIRMWARE)) {
        // The port has to be one of the target's, and the product id is trimmed before the engine
        // is asked whether the image applies to it.
        if (target.ports.count(getAttributeText(sep, ATTR_NAME_ACTIVE_PATH_PORT, "")) != 0 &&
            appliesTo(trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""))))
            processors.push_back(sep);
    }
    return processors;
}

Core::DeviceList TessikFlash::processorsOfProduct(const Core::DevicePtr &device, const std::string &productId)
{
    Core::DeviceList processors;
    // Compared with its blanks, because a target's name is padded: "Qev26" matches only when
    // followed by 11 blanks.
    for (const Core::DevicePtr &sep : devicesOfType(device, ATTR_VALUE_TYPE_SEP))
        if (getAttributeText(sep, ATTR_NAME_PRODUCT_ID, "") == productId)
            processors.push_back(sep);
    return processors;
}

void TessikFlash::noteDiscoveredProcessors()
{
    // Emptied first, so that a repeated call does not pile up processors from an earlier
    // discovery.
    discoveredProcessors_.clear();
    for (const FlashTarget &target : flashTargets_)
        for (const Core::DevicePtr &sep : processorsOf(target))
            discoveredProcessors_.add(sep);
}

bool TessikFlash::findTargetsAgain()
{
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    const Core::DeviceList controllers = devicesOfType(root, ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    for (FlashTarget &target : flashTargets_) {
        // The id is taken before the loop because the loop replaces the target's device. A target
        // whose controller is not found keeps the device it had.
        const Common::string id = target.device->GetUniqueId();
        for (const Core::DevicePtr &controller : controllers)
            if (controller->GetUniqueId() == id)
                target.device = controller;
    }
    // The search covers the whole new tree, not just the target's own controller.
    std::vector<std::string> missing;
    for (const FlashedProcessors::Processor &processor :
         discoveredProcessors_.missingFrom(devicesOfType(root, ATTR_VALUE_TYPE_SEP)))
        missing.push_back(FlashedProcessors::name(processor) + " cannot be reached: it is not flashed");
    for (const std::string &line : missing)
        util::log("%s.", Common::printable(line).c_str());
    if (missing.empty())
        return true;
    // Every missing processor is in the log by now; the stored problem carries the first and a
    // count of the rest.
    installProblem_ = FlashedProcessors::firstOf(missing, "the log above");
    return false;
}
