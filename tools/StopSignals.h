#pragma once

// SIGINT, SIGTERM and SIGQUIT while the engine holds requests to stop (from its first pause of a
// controller's background activity to its last resume): the run says at once, in one line on
// standard error, that it stops once the flash in progress has ended and background activity is
// resumed, and the engine flashes no further controller; the run then ends with its outcome. Outside
// that span each signal keeps its meaning and ends the run at once. A signal that the run inherited
// as ignored stays ignored for the whole run.
void stopAfterTheFlashOnSignals();
// Under "/s" the run says nothing at the signal: its closing line says that it was stopped.
void sayStopNotice(bool say);
// Whether a signal asked the run to stop while the engine held such requests.
bool askedToStop();
