#pragma once

namespace console {

// Stands in for dispatching the window messages waiting for the calling thread. There is no window
// system here, so no message is ever waiting: the answer is always true (no quit message). Each
// call is counted so tests can see that waits let messages through.
bool pumpWindowMessages();

} // namespace console
