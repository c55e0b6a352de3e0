/*
 * Builds the tree of arguments that a processor flash accepts, in one of two shapes. For a
 * controller or storage system it gathers the processors below, groups them by normalised product
 * id, checks each against its minimum revision, and collects products and unique ids in a
 * ControllerClasses that is attached to the root only where something was offered. For a single
 * processor it gives the file argument and any reset arguments, with no revision check. Both
 * shapes share describeResetArguments.
 */
#include "operations/flash/SEPFlashCapability.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/SEPMinimumRevisionTable.h"
#include "operations/flash/SEPProductKinds.h"

#include "operations/discovery/SEPProductId.h"

#include "core/CapabilityPublisher.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Vocabulary.h"

#include <map>

namespace {

using Core::CapabilityPublisher;

// The processors sharing one normalised product id. The raw id is kept beside them because that
// text, not the map key, is what the caller is offered.
struct ProductGroup {
    Common::string rawProductId;
    Core::DeviceList seps;
};

// Keyed by normalised id, so the groups are visited in ascending order of it.
using ProductGroups = std::map<std::string, ProductGroup>;

bool isControllerForm(const Core::DevicePtr &device)
{
    return device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) ||
           device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

// Searches all descendants, not just direct children, and sorts what it finds by product. A group
// comes into being only together with its first processor, so no group in the answer is empty.
ProductGroups groupProcessors(const Core::DevicePtr &device)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    Core::DeviceList seps;
    finder.FindAll(seps, Core::DeviceFinder::SCOPE_DESCENDANTS);
    ProductGroups groups;
    for (const Core::DevicePtr &sep : seps) {
        // Indexing creates the group on first sight of an id, which is why an empty list below
        // marks the first processor.
        ProductGroup &group = groups[SEPProductId::normalize(sep).c_str()];
        // The first processor found supplies the raw id for the whole group; later ones whose raw
        // text differs but normalises alike do not change it.
        if (group.seps.empty())
            group.rawProductId = sep->GetAttribute(ATTR_NAME_PRODUCT_ID);
        group.seps.push_back(sep);
    }
    return groups;
}

// What describeGroup accumulates over all the groups. Both classes exist from the start, but the
// flags decide whether they are published, so an empty closed list is never offered.
struct ControllerClasses {
    Core::CapabilityPtr products = argumentClass(ATTR_NAME_PRODUCT_ID, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    Core::CapabilityPtr uniqueIds = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                  ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    bool anyProduct = false;
    bool anyUniqueId = false;
    unsigned int offered = 0;
};

// A product is offered only when every one of its processors is.
void describeGroup(SEPMinimumRevisionTable &table, const std::string &productId, const ProductGroup &group,
                   ControllerClasses &classes)
{
    unsigned int offered = 0;
    for (const Core::DevicePtr &sep : group.seps) {
        // A product missing from the table fails this test too, so its processors are left out
        // altogether.
        if (!meetsSEPMinimumRevision(table, Common::string(productId.c_str()), *sep))
            continue;
        CapabilityPublisher::PublishCapability(classes.uniqueIds.get(),
                                               argumentValue(sep->GetAttribute(ATTR_NAME_UNIQUE_ID), false));
        classes.anyUniqueId = true;
        ++offered;
    }
    // Counted before the early return below, because ids are offered even when their product is
    // not. With 3 of 4 processors new enough, three ids are published and 3 is added here, but the
    // product is withheld.
    classes.offered += offered;
    if (offered != group.seps.size())
        return;
    Core::CapabilityPtr product = argumentValue(group.rawProductId, false);
    CapabilityPublisher::PublishCapability(classes.products.get(), product);
    describeResetArguments(product, group.rawProductId);
    classes.anyProduct = true;
}

// The numeric argument limiting how many processors are flashed at once. With 5 offered, its range
// is 0 to 5 and its default 0.
Core::CapabilityPtr batchBoundArgument(unsigned int offered)
{
    Core::CapabilityPtr bound = argumentClass(ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                              ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    CapabilityPublisher::PublishCapability(bound.get(),
                                           argumentValue(Core::AttributeValue(static_cast<unsigned short>(0)), true));
    Core::AttributePublisher::PublishAttribute(bound.get(),
                                               Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(offered)));
    Core::AttributePublisher::PublishAttribute(bound.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    return bound;
}

// Serial or parallel flashing, with parallel as the default.
Core::CapabilityPtr flashTypeArgument()
{
    Core::CapabilityPtr flashType = closedTextArgument(ATTR_NAME_FLASH_TYPE);
    CapabilityPublisher::PublishCapability(flashType.get(), argumentValue(ATTR_VALUE_FLASH_TYPE_SERIAL, false));
    CapabilityPublisher::PublishCapability(flashType.get(), argumentValue(ATTR_VALUE_FLASH_TYPE_PARALLEL, true, true));
    return flashType;
}

void describeController(const Core::DevicePtr &device, const Core::CapabilityPtr &root)
{
    // Built once and passed to every group, so the product rows are not copied again for each
    // product.
    SEPMinimumRevisionTable table;
    buildSEPMinimumRevisionTable(table);
    ControllerClasses classes;
    for (const auto &[productId, group] : groupProcessors(device))
        describeGroup(table, productId, group, classes);
    // The unknown product is added after the loop, so it comes last, and only beside at least one
    // real product.
    if (classes.anyProduct) {
        CapabilityPublisher::PublishCapability(classes.products.get(), argumentValue(SEP_PRODUCT_UNKNOWN, false));
        CapabilityPublisher::PublishCapability(root.get(), classes.products);
    }
    // Ids can be offered without any product, when every product has a processor below its
    // minimum. The reverse cannot happen: an offered product has at least one processor, and its
    // id was published.
    if (classes.anyUniqueId)
        CapabilityPublisher::PublishCapability(root.get(), classes.uniqueIds);
    // Leaves the root empty, so a controller with nothing to flash does not offer a file name or
    // batch bound on its own.
    if (!classes.anyProduct && !classes.anyUniqueId)
        return;
    CapabilityPublisher::PublishCapability(root.get(), Operations::firmwareFileArgument());
    CapabilityPublisher::PublishCapability(root.get(), batchBoundArgument(classes.offered));
    CapabilityPublisher::PublishCapability(root.get(), flashTypeArgument());
}

} // namespace

Core::CapabilityPtr describeSEPFlashArguments(const Core::DevicePtr &device)
{
    Core::CapabilityPtr root(new Core::Capability());
    if (isControllerForm(device)) {
        describeController(device, root);
        return root;
    }
    CapabilityPublisher::PublishCapability(root.get(), Operations::firmwareFileArgument());
    // The enclosure test looks products up by id, so the processor's id is normalised first.
    describeResetArguments(root, SEPProductId::normalize(device));
    return root;
}

void describeResetArguments(const Core::CapabilityPtr &parent, const Common::string &productId)
{
    // For any other product the parent is left as it was, so callers need not test the product
    // themselves.
    if (!isSEPEnclosureProduct(productId))
        return;
    Core::CapabilityPtr reset = closedTextArgument(ATTR_NAME_RESET_SEP);
    CapabilityPublisher::PublishCapability(reset.get(), argumentValue(ATTR_VALUE_RESET_SEP_TRUE, false));
    CapabilityPublisher::PublishCapability(reset.get(), argumentValue(ATTR_VALUE_RESET_SEP_FALSE, true));
    CapabilityPublisher::PublishCapability(parent.get(), reset);
    Core::CapabilityPtr hotPlug = closedTextArgument(ATTR_NAME_DISABLE_HOTPLUG_EVENTS);
    CapabilityPublisher::PublishCapability(hotPlug.get(), argumentValue(ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE, true));
    CapabilityPublisher::PublishCapability(hotPlug.get(),
                                           argumentValue(ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE, false));
    CapabilityPublisher::PublishCapability(parent.get(), hotPlug);
}
