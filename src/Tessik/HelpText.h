#pragma once

// Writes the options' help text to the console, one character at a time.
void showHelp(const char *programPath);
