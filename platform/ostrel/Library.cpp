// The nine exported functions of the device-information library.

#include "platform/ostrel/Simulator.h"
#include "platform/ostrel/include/ostrel.h"

using OstrelSim::Simulator;

extern "C" {

// Like the other functions here, it hands its arguments unchanged to the one Simulator instance
// and returns that call's result, so all nine work on the same state.
uint32_t OstrelInitStatus(void)
{
    return Simulator::instance().initStatus();
}

// Neither the parent nor the handle pointer is tested here; what a null or a nonzero reserved
// value leads to is decided by the simulator.
uint32_t OstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1, uint32_t reserved2)
{
    return Simulator::instance().openObject(parent, objectClass, handle, reserved1, reserved2);
}

uint32_t OstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                          uint32_t reserved2)
{
    return Simulator::instance().enumObject(parent, childClass, index, child, reserved1, reserved2);
}

// The length goes on as a pointer, so the simulator works on the caller's own variable and not on
// a copy.
uint32_t OstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length)
{
    return Simulator::instance().getObjectInfo(handle, infoType, index, buffer, length);
}

uint32_t OstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length)
{
    return Simulator::instance().setObjectInfo(handle, code, reserved, data, length);
}

uint32_t OstrelControlObject(void *handle, uint32_t code, uint32_t direction, void *request, uint32_t *length,
                             uint32_t reserved1, uint32_t reserved2)
{
    return Simulator::instance().controlObject(handle, code, direction, request, length, reserved1, reserved2);
}

// Closing also goes through the shared instance, the same one that opening and enumerating handles
// use.
uint32_t OstrelCloseObject(void *handle)
{
    return Simulator::instance().closeObject(handle);
}

uint32_t OstrelOption(uint32_t option, uint32_t *value, uint32_t set)
{
    return Simulator::instance().option(option, value, set);
}

uint32_t OstrelGetVersion(char *buffer, uint32_t length)
{
    return Simulator::instance().getVersion(buffer, length);
}

} // extern "C"
