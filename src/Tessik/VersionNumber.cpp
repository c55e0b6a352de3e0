#include "src/Tessik/VersionNumber.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// A number beyond the single-precision range becomes an infinity of its sign.
float toSingle(double number)
{
    if (std::fabs(number) > FLT_MAX)
        return std::copysign(INFINITY, static_cast<float>(number > 0 ? 1 : -1));
    return static_cast<float>(number);
}

} // namespace

float parseVersion(const std::string &text)
{
    const float value = toSingle(std::atof(text.c_str()));
    if (text.find('.') != std::string::npos || text.size() <= 2)
        return value;
    // The exponent of a long text overflows to infinity, and the division then gives 0, as the
    // single-precision arithmetic does.
    return value / std::pow(10.0f, static_cast<float>(text.size() - 2));
}

bool isVersionText(const std::string &text)
{
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "1" : text.substr(point + 1);
    auto digitsOnly = [](const std::string &part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    return digitsOnly(whole) && digitsOnly(fraction) && std::isfinite(parseVersion(text));
}

bool versionsEqual(float a, float b)
{
    return std::fabs(a - b) < 0.00001;
}

bool versionNewer(float a, float b)
{
    return b > a && !versionsEqual(a, b);
}
