#include "src/Tessik/FlashSEPCtlr.h"

#include "src/Tessik/TessikFlash.h"

void FlashSEPCtlr::run()
{
    engine_.flashAll();
}
