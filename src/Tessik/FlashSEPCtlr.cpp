/*
 * Runs the flash walk on the worker's own thread and stores its result for answer() to return.
 */
#include "src/Tessik/FlashSEPCtlr.h"

#include "src/Tessik/TessikFlash.h"

void FlashSEPCtlr::run()
{
    answer_ = engine_.flashAll(targets_);
}
