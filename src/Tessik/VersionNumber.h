#pragma once

#include <string>

// Firmware revision texts read as numbers. A text without a point and longer than two characters
// carries two decimals ("0150" is 1.50, "150" is 15.0); every version choice of the engine (same,
// newer, older, the lowest installed) compares these numbers, never the texts.
float parseVersion(const std::string &text);
// Whether the text reads as a version that can be compared: digits, with at most one point that
// has digits on both sides, of a finite value. Signs, exponents, letters, commas and blanks make it
// something else.
bool isVersionText(const std::string &text);
bool versionsEqual(float a, float b);
// Whether b is a newer version than a.
bool versionNewer(float a, float b);
