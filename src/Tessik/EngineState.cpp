/*
 * Creates the one shared state on first use and returns that same object afterwards.
 */
#include "src/Tessik/EngineState.h"

EngineState &engineState()
{
    static EngineState state;
    return state;
}
