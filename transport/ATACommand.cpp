/*
 * Fills a fresh request for each call and post-processes only a successful reply.
 */
#include "transport/ATACommand.h"

bool ATACommand::execute(OstrelDevice &device)
{
    OstrelRequest request;
    copyInto(request);
    const bool result = issue(device, request);
    if (result)
        afterReceive();
    return result;
}
