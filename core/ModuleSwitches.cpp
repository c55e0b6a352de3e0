/*
 * Stores the two debug switches in atomics, so one thread may read them while another sets them,
 * and reports the version as four constants.
 */
#include "core/ModuleSwitches.h"

#include <atomic>

namespace Core {

namespace {

std::atomic<bool> debugXmlSwitch(false);
std::atomic<bool> operationTimingSwitch(false);

} // namespace

bool isDebugXmlEnabled()
{
    return debugXmlSwitch;
}

bool isOperationTimingEnabled()
{
    return operationTimingSwitch;
}

void setModuleSwitches(const bool &debugXml, const bool &operationTiming)
{
    // These are two separate stores, so a reader in between can see one new value beside one old
    // value.
    debugXmlSwitch = debugXml;
    operationTimingSwitch = operationTiming;
}

unsigned char moduleVersionMajor()
{
    return 5;
}

unsigned char moduleVersionMinor()
{
    return 2;
}

unsigned char moduleVersionBuild()
{
    return 94;
}

unsigned char moduleVersionRevision()
{
    return 0;
}

} // namespace Core
