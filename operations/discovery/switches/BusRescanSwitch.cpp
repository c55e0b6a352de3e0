/*
 * Keeps one file-local flag that the getter and setter share, without any locking.
 */
#include "operations/discovery/switches/BusRescanSwitch.h"

namespace {

bool busRescanEnabled = true;

} // namespace

namespace Operations {

bool IsBusRescanEnabled()
{
    return busRescanEnabled;
}

void SetBusRescanEnabled(bool on)
{
    busRescanEnabled = on;
}

} // namespace Operations
