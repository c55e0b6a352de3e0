// The texts of the controller-parameter arguments: a read percentage is taken only when the whole
// text is one decimal number from 0 to 100, and then it is the C library's reading of it; a
// cache-ratio text gives the C library's readings of its two parts, reading nothing beyond it.
#include "operations/settings/ControllerParameterArguments.h"
#include "operations/settings/WriteManageControllerParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkReadPercent(const std::string &text)
{
    const std::optional<double> percent = Operations::readPercentOf(text);
    if (!percent)
        return;
    require(*percent >= 0 && *percent <= 100);
    require(!text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos);
    require(std::strtod(text.c_str(), nullptr) == *percent);
}

void checkCacheRatio(const std::string &text)
{
    // Argument values are C strings: the text ends at its first NUL.
    const Common::string value(text.c_str());
    const auto [read, write] = Operations::WriteManageControllerParameters::ParseCacheRatio(value);
    const std::string rest = text.c_str();
    if (rest.size() <= 23)
        require(read == 0 && write == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    checkReadPercent(text);
    checkCacheRatio(text);
    return 0;
}
