/*
 * Makes one flash engine on the first call and returns the same one on later calls, each time
 * reset with the same image and a zero status.
 */
#include "bench/BenchEngine.h"

#include "bench/support/LibraryBringUp.h"

#include <cstdlib>
#include <filesystem>

namespace Bench {

TessikFlash &freshSession()
{
    static TessikFlash &made = []() -> TessikFlash & {
        bringUpLibrary();
        // Read after the bring-up, which moves the process into its temporary folder.
        const std::filesystem::path drives = std::filesystem::current_path() / "drives";
        std::filesystem::create_directories(drives);
        setenv("KIVA_DRIVE_ROOT", drives.c_str(), 1);
        TessikFlash *engine = createEngine();
        const char *arguments[] = {"flash.exe", "/i", KIVA_SAMPLE_IMAGE, "/t", "Qev26", "/v", "2.14"};
        engine->init(7, arguments);
        return *engine;
    }();
    made.reset();
    made.setRomFile(KIVA_SAMPLE_IMAGE);
    made.setStatus(0);
    return made;
}

} // namespace Bench
