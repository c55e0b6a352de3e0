#include "FlashScene.h"

#include "operations/discovery/DiscoveryScene.h"

#include "operations/flash/FlashProductInfo.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/Mode7SEPFlashThreadable.h"
#include "operations/flash/ModeEFSEPFlashThreadable.h"
#include "operations/flash/ModeESEPFlashThreadable.h"
#include "operations/flash/SEPFlashTable.h"

#include "operations/discovery/DiscoverSEP.h"
#include "operations/discovery/OperationVocabulary.h"
#include "operations/discovery/SEPProductId.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "schema/Vocabulary.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

namespace FlashScene {

namespace {

constexpr uint8_t kWriteBuffer = 0x3B;

uint32_t bigEndian24(const std::vector<uint8_t> &cdb, std::size_t at)
{
    return static_cast<uint32_t>(cdb[at] << 16 | cdb[at + 1] << 8 | cdb[at + 2]);
}

} // namespace

void discoverProcessors(const std::string &seps)
{
    DiscoveryScene::loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH",
        "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001", "multiPath": true,
        "seps": [)" + seps + "]}]}");
    // As the flash registration adds it: CHECK CONDITION, ILLEGAL REQUEST, ASC 0x2C.
    SCSIStatus::addStatusRow(0xFFFF, 0x02, 0x05, 0x2C, 0xFF, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    // Attached once per process, as the engine attaches: a second attachment would run twice.
    static const bool attached = [] {
        Operations::InstallSchemaHooks();
        DiscoveryScene::attachDiscovery();
        Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                       new DeviceOperationCreator<Operations::DiscoverSEP>());
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_SEPS);
        return true;
    }();
    (void)attached;
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
}

Core::DevicePtr controller()
{
    const Core::DeviceList controllers = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    EXPECT_EQ(controllers.size(), 1u);
    return *controllers.begin();
}

Core::OperationReturn RunOnController::Visit(Schema::ArrayController &)
{
    body_();
    return Core::OperationReturn();
}

Core::DevicePtr processor(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

std::unique_ptr<SEPFlashThreadable> workerFor(const Core::DevicePtr &sep, const std::vector<uint8_t> &image)
{
    SEPFlashTable table;
    buildSEPFlashTable(table);
    const Common::string productId = SEPProductId::normalize(sep);
    const FlashProductInfo &info = table[productId];
    const auto size = static_cast<uint32_t>(image.size());
    switch (info.getMode()) {
    case FlashProductInfo::kModeAppend:
        return std::make_unique<Mode7SEPFlashThreadable>(sep, productId, image.data(), size);
    case FlashProductInfo::kModeOffsets:
        return std::make_unique<ModeESEPFlashThreadable>(sep, productId, image.data(), size, info.getChunkSize());
    default:
        return std::make_unique<ModeEFSEPFlashThreadable>(sep, productId, image.data(), size);
    }
}

std::vector<OstrelSim::LogEntry> requestsTo(const std::string &device, uint8_t opcode)
{
    std::vector<OstrelSim::LogEntry> found;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == device &&
            entry.code != OSTREL_CONTROL_BMIC && entry.opcode == opcode)
            found.push_back(entry);
    }
    return found;
}

std::vector<Transfer> transfersTo(const std::string &sep)
{
    std::vector<Transfer> transfers;
    for (const OstrelSim::LogEntry &entry : requestsTo(sep, kWriteBuffer))
        transfers.push_back({entry.cdb[1], bigEndian24(entry.cdb, 3), bigEndian24(entry.cdb, 6)});
    return transfers;
}

void failPassThrough(const std::string &sep, uint8_t opcode, const OstrelSim::Fault &outcome)
{
    OstrelSim::Fault fault = outcome;
    fault.match.device = sep;
    fault.match.controlCode = OSTREL_CONTROL_PASSTHRU;
    fault.match.code = opcode;
    OstrelSim::injectFault(fault);
}

Attributes attributesOf(const Core::OperationReturn &result)
{
    Attributes attributes;
    for (auto it = result.BeginAttributes(); it != result.EndAttributes(); ++it)
        attributes[(*it).first.c_str()] = (*it).second.toString().c_str();
    return attributes;
}

} // namespace FlashScene
