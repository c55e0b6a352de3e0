#pragma once

// Helpers of the engine's tests: a fresh engine with fresh process-wide state, the engine log
// captured in a file, and a small tree of a controller with enclosure processors whose flash
// operation accepts chosen unique ids.

#include "src/Tessik/TessikFlash.h"

#include "core/DeviceOperation.h"

#include <string>
#include <vector>

namespace EngineTest {

// Registers a new engine with the process-wide state of a fresh process.
TessikFlash &freshEngine();

// Parses the options with the program path "C:\tools\flash.exe" in front, from the defaults that
// init gives (upgrades allowed).
bool parse(TessikFlash &engine, const std::vector<std::string> &options);
int init(TessikFlash &engine, const std::vector<std::string> &options);

// Points the foundation logger at a file for its lifetime; `text` reads what was logged, each line
// without its time stamp.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> lines() const;
    bool has(const std::string &line) const;

private:
    std::string path_;
    int descriptor_;
};

std::string readFile(const std::string &path);
std::vector<std::string> splitLines(const std::string &text);

// One enclosure processor; a null text leaves its attribute out.
struct Sep {
    const char *uniqueId;
    const char *productId;
    const char *revision;
    const char *port = nullptr;
    const char *box = nullptr;
    const char *wwid = nullptr;
};

// A controller below a module root with the processors as children; the controller and every
// processor offer the stub flash operation, whose capability accepts the given unique ids.
Core::DevicePtr controllerWith(const std::vector<Sep> &seps, const std::vector<std::string> &acceptedIds);
// The stub flash operation of the tree.
Core::DeviceOperationPtr flashOperation();

} // namespace EngineTest
