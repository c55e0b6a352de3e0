#pragma once

// Hands a progress line of a processor flash to the common level-mask logger; every line of the
// flash workers goes at level 2.
void logFlashMessage(unsigned char level, const char *text);
