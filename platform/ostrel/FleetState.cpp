/*
 * Writes the state that a fleet has taken on to a JSON file and puts it back on a fleet that holds
 * devices of the same names. On the way out, describe collects the state, keepTextBytes makes its
 * texts fit for JSON, and save replaces the file. On the way in, load parses the file, undoes the
 * text conversion, and turns each section into pointers into the fleet paired with new values. It
 * assigns these only after the sections have been read, so a refused file leaves the fleet as it
 * was. Problems are thrown as FleetError with the path of the value, to which load adds the file.
 */
#include "platform/ostrel/FleetState.h"

#include "platform/ostrel/FirmwareImage.h"
#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/HostAccessState.h"
#include "platform/ostrel/LogicalDriveWrites.h"
#include "platform/ostrel/SetCommandRecords.h"
#include "platform/ostrel/SettingsState.h"
#include "platform/files/WholeFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OstrelSim::FleetState {
namespace {

// Finds a device by name or refuses the node that named it. fail does not return, so the pointer
// is not null when it is dereferenced.
Device &named(const Fleet &fleet, const FleetNode &node, const std::string &name)
{
    Device *device = fleet.byName(name);
    if (device == nullptr)
        node.fail("no device " + name + " in the fleet");
    return *device;
}

ControllerModel &controllerNamed(const Fleet &fleet, const FleetNode &node, const std::string &name)
{
    Device &device = named(fleet, node, name);
    if (!device.controller)
        node.fail(name + " is no controller");
    return *device.controller;
}

// Two upper-case digits for each byte, high half first: 0x3F becomes "3F". bytesOf and keptBytes
// read this form back.
std::string hexText(const std::vector<uint8_t> &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The value of one hexadecimal digit in either case, or -1 for any other character, so callers
// must test for a negative result before they shift it.
int hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// A list of logical-drive numbers of the state.
std::vector<uint16_t> logicalDriveNumbers(const FleetNode &node, const char *key)
{
    std::vector<uint16_t> numbers;
    // The range check makes the narrowing to 16 bits lossless.
    for (const FleetNode &number : node.list(key))
        numbers.push_back(static_cast<uint16_t>(number.integer(0, 65535)));
    return numbers;
}

// A record of the state: exactly its bytes as hexadecimal text.
template <std::size_t N>
std::array<uint8_t, N> bytesOf(const FleetNode &node)
{
    // text refuses anything longer than 2 * N itself, so the size test below is left to catch
    // shorter texts. For N = 64 exactly 128 digits pass.
    const std::string text = node.text(2 * N);
    std::array<uint8_t, N> bytes{};
    const std::string problem = "expected " + std::to_string(N) + " bytes as hexadecimal text";
    if (text.size() != 2 * bytes.size())
        node.fail(problem);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const int high = hexDigit(text[2 * at]);
        const int low = hexDigit(text[2 * at + 1]);
        if (high < 0 || low < 0)
            node.fail(problem);
        // "A5" gives 10 << 4 | 5, which is 165; the shift binds tighter than the or.
        bytes[at] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

// The cache split and the surface settings that set commands made, each with its controller.
struct SettingsChanges {
    std::vector<std::pair<ControllerModel *, CacheMemory>> cacheSplits;
    std::vector<std::pair<ControllerModel *, SurfaceAnalysis>> surfaces;
    // Kept apart from the surfaces because the delay is a member of the controller model, not of
    // its SurfaceAnalysis.
    std::vector<std::pair<ControllerModel *, uint16_t>> surfaceDelays;
};

// Writes only what is marked as split or changed. The enclosing key comes into being with its
// first entry, so a fleet without such changes has neither section.
void describeSettings(nlohmann::ordered_json &state, const std::string &name, const ControllerModel &model)
{
    if (model.cacheMemory.split)
        state["cacheSplit"][name] = {{"read", model.cacheMemory.readSize}, {"write", model.cacheMemory.writeSize}};
    if (model.surface.changed)
        state["surface"][name] = {
            {"delay", model.surfaceDelay},
            {"record", hexText(std::vector<uint8_t>(model.surface.record.begin(), model.surface.record.end()))}};
}

// The object under the key, empty when there is none.
const nlohmann::json &membersOf(const FleetNode &root, const nlohmann::json &state, const char *key)
{
    // Static because a reference to it is returned; it lets callers loop over an absent section
    // without a test of their own.
    static const nlohmann::json none = nlohmann::json::object();
    if (!root.has(key))
        return none;
    const nlohmann::json &members = state.at(key);
    if (!members.is_object())
        root.at(key).fail("expected an object");
    return members;
}

// Reads both sections into copies and leaves the fleet untouched, so that a refusal here costs
// nothing; apply makes the assignments later.
SettingsChanges settingsOf(const Fleet &fleet, const FleetNode &root, const nlohmann::json &state)
{
    SettingsChanges changes;
    for (const auto &[name, value] : membersOf(root, state, "cacheSplit").items()) {
        FleetNode node(value, std::string("cacheSplit.") + name);
        node.allowOnly({"read", "write"});
        ControllerModel &model = controllerNamed(fleet, node, name);
        // Starts from the controller's present value, so that members the state does not carry
        // survive the later assignment. The sizes are replaced in either case, with 0 when absent.
        CacheMemory memory = model.cacheMemory;
        memory.split = true;
        memory.readSize = static_cast<uint16_t>(node.integer("read", 0, 65535, 0));
        memory.writeSize = static_cast<uint16_t>(node.integer("write", 0, 65535, 0));
        changes.cacheSplits.emplace_back(&model, memory);
    }
    for (const auto &[name, value] : membersOf(root, state, "surface").items()) {
        FleetNode node(value, std::string("surface.") + name);
        node.allowOnly({"delay", "record"});
        ControllerModel &model = controllerNamed(fleet, node, name);
        SurfaceAnalysis surface = model.surface;
        // Marks the setting so that the next describe writes it out again.
        surface.changed = true;
        // The record is required, unlike the delay, which falls back to 0.
        surface.record = bytesOf<64>(node.at("record"));
        changes.surfaces.emplace_back(&model, surface);
        changes.surfaceDelays.emplace_back(&model, static_cast<uint16_t>(node.integer("delay", 0, 65535, 0)));
    }
    return changes;
}

void apply(const SettingsChanges &changes)
{
    for (const auto &[model, memory] : changes.cacheSplits)
        model->cacheMemory = memory;
    for (const auto &[model, surface] : changes.surfaces)
        model->surface = surface;
    for (const auto &[model, delay] : changes.surfaceDelays)
        model->surfaceDelay = delay;
}

// Text that a device reported or an image carried may hold bytes that are not UTF-8, which JSON
// cannot hold as a string: such a text is kept as {"textBytes": "<hexadecimal>"}, so that a save
// never fails on it and a load reads back the very bytes.
constexpr char kTextBytes[] = "textBytes";

// Lets the serializer decide: dump throws type_error on a string that is not valid UTF-8, which is
// the same test the text must pass when save writes it.
bool isUtf8(const std::string &text)
{
    try {
        static_cast<void>(nlohmann::json(text).dump());
        return true;
    } catch (const nlohmann::json::type_error &) {
        return false;
    }
}

template <class Json>
void keepTextBytes(Json &value)
{
    if (value.is_string() && !isUtf8(value.template get_ref<const std::string &>())) {
        const std::string &text = value.template get_ref<const std::string &>();
        // text refers into value, so the hexadecimal copy has to be complete before the assignment
        // destroys the string. It is, since the right-hand side is built first.
        value = Json::object({{kTextBytes, hexText(std::vector<uint8_t>(text.begin(), text.end()))}});
        return;
    }
    // Recursion is acceptable here because the depth is that of the state describe built, not of a
    // file read from outside.
    if (value.is_structured()) {
        for (auto &member : value)
            keepTextBytes(member);
    }
}

// The bytes of a {"textBytes": HEX} object as text, or none: anything but whole hexadecimal bytes
// stays as it is, for the reader to refuse.
std::optional<std::string> keptBytes(const nlohmann::json &value)
{
    // The order of these tests matters: operator[] on a const object needs the key to exist, so
    // contains has to come before it.
    if (!value.is_object() || value.size() != 1 || !value.contains(kTextBytes) || !value[kTextBytes].is_string())
        return std::nullopt;
    const std::string &hex = value[kTextBytes].get_ref<const std::string &>();
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const int high = hexDigit(hex[at]);
        const int low = hexDigit(hex[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        text += static_cast<char>(high << 4 | low);
    }
    return text;
}

// Walks the document with a list of its own rather than the stack: a state is read before anything
// checks its shape, and a file nested a million deep would otherwise end the process.
void restoreTextBytes(nlohmann::json &document)
{
    std::vector<nlohmann::json *> pending{&document};
    while (!pending.empty()) {
        // The reference is to the JSON value, not to the list's slot, so it stays good after
        // pop_back and while members are pushed.
        nlohmann::json &value = *pending.back();
        pending.pop_back();
        if (std::optional<std::string> text = keptBytes(value)) {
            // The value is replaced before its members are queued, so no pointer in the list is
            // left referring to a destroyed member. The new text has no members, hence the
            // continue.
            value = std::move(*text);
            continue;
        }
        if (value.is_structured()) {
            for (auto &member : value)
                pending.push_back(&member);
        }
    }
}

} // namespace

nlohmann::ordered_json describe(const Fleet &fleet)
{
    // These two keys are written even when empty; the other sections set in this function appear
    // with their first entry.
    nlohmann::ordered_json state = {{"sepFirmware", nlohmann::ordered_json::object()},
                                    {"detached", nlohmann::ordered_json::array()}};
    for (const auto &device : fleet.devices()) {
        if (device->firmware)
            state["sepFirmware"][device->name] = device->firmware->revision();
        if (!device->present)
            state["detached"].push_back(device->name);
        if (device->controller) {
            // Held to the end of this device's turn, so that its parameters, redundancy, settings
            // and the configurations of its logical drives are read as one consistent set.
            std::lock_guard lock(device->mutex);
            // Set commands change the parameters; their secrets stay with the description.
            if (device->controller->cacheDisabled)
                state["cacheDisabled"].push_back(device->name);
            if (device->controller->background.paused)
                state["backgroundActivityPaused"].push_back(device->name);
            if (device->controller->redundancy.changed)
                state["redundancy"][device->name] = {
                    {"status", device->controller->redundancy.status},
                    {"slotFlags", device->controller->redundancy.slotFlags},
                    {"moreSlotFlags", device->controller->redundancy.moreSlotFlags},
                    {"lunOwnership", device->controller->redundancy.lunOwnership},
                    {"preferredOwnership", device->controller->redundancy.preferredOwnership}};
            describeSettings(state, device->name, *device->controller);
            if (device->controller->parametersSet)
                state["controllerParameters"][device->name] = hexText(SetCommandRecords::withoutSecrets(
                    SetCommandRecords::kSetControllerParameters, device->controller->parameters));
            for (const Device *drive : device->controller->logicalDrives) {
                // A drive that a write created is no device of the fleet that a second run loads.
                if (!drive->logicalDrive->writtenConfiguration.empty() && !drive->logicalDrive->created)
                    state["logicalDriveConfigurations"][drive->name] =
                        hexText(drive->logicalDrive->writtenConfiguration);
            }
        }
    }
    SettingsState::describe(fleet, state);
    HostAccessState::describe(fleet, state);
    return state;
}

void save(const Fleet &fleet, const std::string &path)
{
    nlohmann::ordered_json state = describe(fleet);
    // Has to precede dump, which throws on a string that is not UTF-8.
    keepTextBytes(state);
    std::string text;
    // The whole text is made before the file is touched, so a failure here leaves an existing file
    // as it was.
    try {
        text = state.dump(2) + '\n';
    } catch (const nlohmann::json::exception &error) {
        throw FleetError(path + ": cannot be written: " + error.what());
    }
    if (!files::replaceWholeFile(path, text))
        throw FleetError(path + ": cannot be written: " + std::strerror(errno));
}

void load(Fleet &fleet, const std::string &path)
{
    const files::FileText text = files::readWholeFile(path, FleetState::largestFile);
    if (text.tooLarge)
        throw FleetError(path + ": is larger than 64 MiB");
    if (!text.read)
        throw FleetError(files::unreadReason(text, path));
    // The errors above already name the file and are thrown outside this block, so that the
    // handler at the end does not put the path in front twice.
    try {
        // With exceptions switched off, a syntax error gives a discarded value, which the next
        // test turns into a FleetError.
        nlohmann::json state = nlohmann::json::parse(text.text, nullptr, false);
        if (state.is_discarded())
            throw FleetError("not JSON");
        // Comes before any section is read, because text refuses an object and would reject a
        // revision kept as textBytes.
        restoreTextBytes(state);
        FleetNode root(state, "");
        std::vector<const char *> keys{
            "sepFirmware", "detached", "controllerParameters",      "cacheDisabled", "redundancy",
            "cacheSplit",  "surface",  "logicalDriveConfigurations", "backgroundActivityPaused"};
        // The other two modules name the keys of their own sections; without them allowOnly would
        // refuse a file that save wrote.
        keys.insert(keys.end(), SettingsState::keys().begin(), SettingsState::keys().end());
        keys.push_back(HostAccessState::kKey);
        root.allowOnly(keys);
        // Everything is checked before anything changes.
        std::vector<std::pair<SepFirmware *, std::string>> revisions;
        // state is not const, so operator[] would insert a missing key; has keeps the lookups to
        // sections that are there.
        if (root.has("sepFirmware")) {
            if (!state["sepFirmware"].is_object())
                root.at("sepFirmware").fail("expected an object");
            for (const auto &[name, revision] : state["sepFirmware"].items()) {
                FleetNode node(revision, "sepFirmware." + name);
                Device &sep = named(fleet, node, name);
                if (!sep.firmware)
                    node.fail(name + " is no SEP");
                revisions.emplace_back(sep.firmware.get(), node.text(FirmwareImage::kMaxRevision));
            }
        }
        std::vector<std::pair<ControllerModel *, std::array<uint8_t, 512>>> parameters;
        if (root.has("controllerParameters")) {
            if (!state["controllerParameters"].is_object())
                root.at("controllerParameters").fail("expected an object");
            for (const auto &[name, record] : state["controllerParameters"].items()) {
                FleetNode node(record, "controllerParameters." + name);
                parameters.emplace_back(&controllerNamed(fleet, node, name), bytesOf<512>(node));
            }
        }
        std::vector<std::pair<Device *, std::array<uint8_t, 512>>> configurations;
        if (root.has("logicalDriveConfigurations")) {
            if (!state["logicalDriveConfigurations"].is_object())
                root.at("logicalDriveConfigurations").fail("expected an object");
            for (const auto &[name, record] : state["logicalDriveConfigurations"].items()) {
                FleetNode node(record, "logicalDriveConfigurations." + name);
                Device &drive = named(fleet, node, name);
                // Both the drive and its parent's controller are dereferenced when the
                // configuration is applied, so each is checked here, while a refusal still changes
                // nothing.
                if (!drive.logicalDrive || drive.parent == nullptr || !drive.parent->controller)
                    node.fail(name + " is no logical drive of a controller");
                configurations.emplace_back(&drive, bytesOf<512>(node));
            }
        }
        std::vector<ControllerModel *> cacheDisabled;
        for (const FleetNode &node : root.list("cacheDisabled"))
            cacheDisabled.push_back(&controllerNamed(fleet, node, node.text(64)));
        // A set, because every controller is later looked up in it; a name listed twice counts
        // once.
        std::set<ControllerModel *> paused;
        for (const FleetNode &node : root.list("backgroundActivityPaused"))
            paused.insert(&controllerNamed(fleet, node, node.text(64)));
        std::vector<std::pair<ControllerModel *, Redundancy>> redundancies;
        if (root.has("redundancy")) {
            if (!state["redundancy"].is_object())
                root.at("redundancy").fail("expected an object");
            for (const auto &[name, value] : state["redundancy"].items()) {
                FleetNode node(value, "redundancy." + name);
                ControllerModel &model = controllerNamed(fleet, node, name);
                // Copied so that an ownership list absent from the state keeps its present value.
                // A list that is present but empty replaces it with an empty one, and an absent
                // status or flag field becomes 0.
                Redundancy redundancy = model.redundancy;
                redundancy.status = static_cast<uint8_t>(node.integer("status", 0, 255, 0));
                redundancy.slotFlags = static_cast<uint8_t>(node.integer("slotFlags", 0, 255, 0));
                redundancy.moreSlotFlags = static_cast<uint16_t>(node.integer("moreSlotFlags", 0, 65535, 0));
                if (node.has("lunOwnership"))
                    redundancy.lunOwnership = logicalDriveNumbers(node, "lunOwnership");
                if (node.has("preferredOwnership"))
                    redundancy.preferredOwnership = logicalDriveNumbers(node, "preferredOwnership");
                redundancy.changed = true;
                redundancies.emplace_back(&model, redundancy);
            }
        }
        const SettingsChanges settings = settingsOf(fleet, root, state);
        std::set<Device *> detached;
        for (const FleetNode &node : root.list("detached")) {
            detached.insert(&named(fleet, node, node.text(64)));
        }
        // These two return their assignments as functions, which are called last, after the
        // sections handled here have been applied.
        const std::function<void()> applySettings = SettingsState::prepare(fleet, root, state);
        const std::function<void()> applyHostAccess = HostAccessState::prepare(fleet, root, state);
        // The first change to the fleet; code that can refuse the file belongs above this line.
        for (auto &[firmware, revision] : revisions)
            firmware->setRevision(revision);
        // Only switches the flag on: a controller that is not listed keeps the value it has,
        // unlike the paused flag below, which is set either way.
        for (ControllerModel *model : cacheDisabled)
            model->cacheDisabled = true;
        // A controller keeps its background activity paused until it is resumed: one that the
        // state does not list runs it.
        for (const auto &device : fleet.devices()) {
            if (device->controller)
                device->controller->background.paused = paused.contains(device->controller.get());
        }
        for (auto &[model, redundancy] : redundancies)
            model->redundancy = redundancy;
        apply(settings);
        for (auto &[model, record] : parameters) {
            // describe saves the record without its secrets, so the present parameters are passed
            // in to supply them. This has to happen before the next line overwrites them.
            SetCommandRecords::keepSecrets(record, model->parameters);
            model->parameters = record;
            model->parametersSet = true;
        }
        for (auto &[drive, record] : configurations)
            applyConfiguration(*drive->logicalDrive, *drive->parent->controller, record);
        // Sets the flag on every device, so one that was detached and is not listed becomes
        // present again.
        for (const auto &device : fleet.devices())
            device->present = !detached.contains(device.get());
        applySettings();
        applyHostAccess();
    } catch (const FleetError &error) {
        // Adds the file to the path of the value, giving for example "state.json:
        // cacheDisabled[0]: expected a text". Exceptions of other types pass through unchanged.
        throw FleetError(path + ": " + error.what());
    }
}

} // namespace OstrelSim::FleetState
