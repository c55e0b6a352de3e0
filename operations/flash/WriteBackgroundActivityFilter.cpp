/*
 * Leaves the whole decision to the shared flash prerequisites, adding no test.
 */
#include "operations/flash/WriteBackgroundActivityFilter.h"

#include "operations/flash/FlashPrerequisites.h"

Core::FilterReturn WriteBackgroundActivityFilter::Evaluate(Core::DevicePtr device)
{
    return evaluateFlashPrerequisites(device);
}
