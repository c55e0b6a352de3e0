/*
 * Gives tests an engine with reset state, a log captured in a file, and a device tree that needs
 * no simulated library. controllerWith builds a module root, a controller and its processors, and
 * one stub operation, shared by both device classes, answers for all of them. The accepted ids,
 * the stub operation and the roots live for the whole process, so a later tree affects what the
 * stub answers for an earlier one. The log helpers read the file afresh on each call, so a test
 * can look at it again after each step.
 */
#include "EngineTestSupport.h"

#include "src/Tessik/EngineState.h"

#include "core/CapabilityClass.h"
#include "core/CapabilityInstance.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "schema/ModRoot.h"
#include "schema/Vocabulary.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace EngineTest {
namespace {

constexpr char TYPE_TEST_CONTROLLER[] = "TYPE_TEST_CONTROLLER";

// Read by StubFlash::GetCapability at the time of the call and replaced by each controllerWith, so
// an older tree answers with the ids of the newest one.
std::vector<std::string> acceptedIds;

Core::Attribute text(const char *name, const char *value)
{
    return Core::Attribute(name, Core::AttributeValue(value));
}

// Takes its identity from its unique id attribute.
template <class Base, class Self>
class Named : public Base, public DeviceOperationRegistry<Self> {
public:
    explicit Named(const char *type) { this->SetAttribute(text(ATTR_NAME_TYPE, type)); }
    bool IsSameDevice(Core::Device *other) override
    {
        return this->GetAttribute(ATTR_NAME_UNIQUE_ID) == other->GetAttribute(ATTR_NAME_UNIQUE_ID);
    }
    Common::string BuildUniqueId() override { return this->GetAttribute(ATTR_NAME_UNIQUE_ID); }
    // Reports success without calling the visitor. The using declaration below keeps the base's
    // other Accept overloads visible, which this override would otherwise hide.
    Core::OperationReturn Accept(Core::VisitorDevice *) override
    {
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
    }
    using Core::Device::Accept;
};

class Controller : public Named<Core::DeviceComposite, Controller> {
public:
    Controller() : Named(TYPE_TEST_CONTROLLER) {}
    Controller(const Controller &other) = default;
    Core::DevicePtr Clone() override { return Core::DevicePtr(new Controller(*this)); }
};

class Processor : public Named<Core::DeviceComposite, Processor> {
public:
    Processor() : Named(ATTR_VALUE_TYPE_SEP) {}
    Processor(const Processor &other) = default;
    Core::DevicePtr Clone() override { return Core::DevicePtr(new Processor(*this)); }
};

// Stands in for the flash operation: only its name and its capability's accepted unique ids.
class StubFlash : public Core::DeviceOperation {
public:
    StubFlash() : Core::DeviceOperation(0) {}
    Common::string GetName() override { return OPERATION_WRITE_FLASH_SEP_FIRMWARE; }
    int GetKind() override { return KIND_WRITE; }
    Core::CapabilityPtr GetCapability(Core::DevicePtr) override
    {
        Core::CapabilityPtr root(new Core::Capability());
        // The answer has two levels: a class for the unique id, and below it one instance per
        // accepted id. Accepted ids {A, B} give two instances, and an empty list gives the class
        // with none. The device argument plays no part, so the controller and its processors get
        // the same answer.
        Core::CapabilityPtr ids(new CapabilityClass(
            Core::AttributeValue(ATTR_NAME_UNIQUE_ID), Core::AttributeValue(ATTR_VALUE_INSTANCE_TYPE_STRING),
            Core::AttributeValue(ATTR_VALUE_CARDINALITY_MULTIPLE), Core::AttributeValue(ATTR_VALUE_ACTION_ABSOLUTE),
            Core::AttributeValue(ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
        for (const std::string &id : acceptedIds)
            ids->AddCapability(
                Core::CapabilityPtr(new CapabilityInstance(Core::AttributeValue(id.c_str()), false, false)));
        root->AddCapability(ids);
        return root;
    }
};

Core::DeviceOperationPtr &stubFlash()
{
    static Core::DeviceOperationPtr operation;
    // The operation is made and registered once per process; pushing it on each call would list it
    // again for every tree.
    if (operation.get() == nullptr) {
        operation = Core::DeviceOperationPtr(new StubFlash);
        DeviceOperationRegistry<Controller>::GetOperationList()->push_back(operation);
        DeviceOperationRegistry<Processor>::GetOperationList()->push_back(operation);
    }
    return operation;
}

void setIf(Core::Device &device, const char *name, const char *value)
{
    // Only null leaves the attribute out; an empty text still sets it.
    if (value != nullptr)
        device.SetAttribute(text(name, value));
}

std::string tempPath(const char *pattern)
{
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    // mkstemp replaces the XXXXXX that must end the pattern, in place, and creates the file. Only
    // the name is needed, so the descriptor is closed; removing the file is left to the caller.
    const int descriptor = mkstemp(path.data());
    if (descriptor >= 0)
        close(descriptor);
    return path;
}

} // namespace

TessikFlash &freshEngine()
{
    // The reset comes before the creation, as doing it afterwards would wipe whatever creating the
    // engine puts into the state.
    engineState() = EngineState();
    createEngine();
    return engine();
}

namespace {
std::vector<const char *> argumentsOf(const std::vector<std::string> &options)
{
    static const char program[] = "C:\\tools\\flash.exe";
    // The entries point into the caller's strings, so the options must outlive the result. Two
    // options give three entries, the program path first; no null entry ends the list, so its size
    // must be passed along.
    std::vector<const char *> arguments{program};
    for (const std::string &option : options)
        arguments.push_back(option.c_str());
    return arguments;
}
} // namespace

bool parse(TessikFlash &engine, const std::vector<std::string> &options)
{
    engine.setUpgradeAllowed(true);
    const std::vector<const char *> arguments = argumentsOf(options);
    return engine.parseOptions(static_cast<int>(arguments.size()), arguments.data());
}

int init(TessikFlash &engine, const std::vector<std::string> &options)
{
    const std::vector<const char *> arguments = argumentsOf(options);
    return engine.init(static_cast<int>(arguments.size()), arguments.data());
}

LogCapture::LogCapture() : path_(tempPath("kiva-log-XXXXXX"))
{
    // Opened without O_CREAT, since tempPath has already made the file; O_APPEND puts each write
    // at its end.
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_APPEND);
    util::Logging::instance()->setFileDescriptor(descriptor_);
}

LogCapture::~LogCapture()
{
    // The logger is turned away before the close, or it would keep a descriptor number that a
    // later open could reuse. It goes to standard error and not to an earlier capture, so captures
    // must not be nested.
    util::Logging::instance()->setFileDescriptor(STDERR_FILENO);
    ::close(descriptor_);
    std::filesystem::remove(path_);
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> stripped;
    for (const std::string &line : splitLines(readFile(path_))) {
        // "h:mm:ss.mmm  " comes first.
        const std::size_t start = line.find("  ");
        // Cuts after the first two blanks only, so the indent of the message survives:
        // "h:mm:ss.mmm  " followed by "   SLOT = 3" gives "   SLOT = 3". A line without two blanks
        // in a row is kept whole.
        stripped.push_back(start == std::string::npos ? line : line.substr(start + 2));
    }
    return stripped;
}

bool LogCapture::has(const std::string &line) const
{
    for (const std::string &logged : lines()) {
        if (logged == line)
            return true;
    }
    return false;
}

std::string readFile(const std::string &path)
{
    // A file that cannot be opened gives an empty text, the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the end adds no extra line, while empty lines in between are kept: "a\n\nb\n"
    // gives three lines.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

Core::DevicePtr controllerWith(const std::vector<Sep> &seps, const std::vector<std::string> &accepted)
{
    acceptedIds = accepted;
    // Registers the operation before the devices are made and the pass below runs, so both classes
    // already have it in their lists.
    stubFlash();
    // Holds a reference to each root until the process ends, so no tree is freed when this
    // function returns.
    static Core::DeviceList roots;
    Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    roots.push_back(root);
    auto *made = new Controller;
    made->SetAttribute(text(ATTR_NAME_UNIQUE_ID, "CTL"));
    Core::DevicePtr controller(made);
    root->AddChildDevice(controller);
    for (const Sep &sep : seps) {
        // The plain pointer is for setting attributes; ownership passes to the DevicePtr when the
        // processor is added to the controller.
        auto *processor = new Processor;
        setIf(*processor, ATTR_NAME_UNIQUE_ID, sep.uniqueId);
        setIf(*processor, ATTR_NAME_PRODUCT_ID, sep.productId);
        setIf(*processor, ATTR_NAME_FIRMWARE_REVISION, sep.revision);
        setIf(*processor, ATTR_NAME_ACTIVE_PATH_PORT, sep.port);
        setIf(*processor, ATTR_NAME_ACTIVE_PATH_BOX, sep.box);
        setIf(*processor, ATTR_NAME_WWID, sep.wwid);
        controller->AddChildDevice(Core::DevicePtr(processor));
    }
    Core::OperationReturnList results;
    root->OperationListPass(root, Core::Device::ReenumeratePredicate(), results);
    return controller;
}

Core::DeviceOperationPtr flashOperation()
{
    return stubFlash();
}

} // namespace EngineTest
