#pragma once

#include <string>

// The XML report that discovery mode ("/d") writes instead of flashing: one line per element, a
// `device` entry per applicable processor. Every text that comes from a device or an option is
// escaped, so a product id holding "&" or "<" keeps the document well-formed.

// Writes to the open report, only in discovery mode: the characters written, else the discovery
// mode flag (0 or 1).
[[gnu::format(printf, 1, 2)]] int discoveryPrintf(const char *format, ...);

// Opens the report named by "/d" and writes its head, replacing an earlier report (whose stream is
// closed first, also when it is still open); when it cannot be opened, logs why and sets status 7,
// and the caller runs no discovery.
bool openDiscoveryReport();
// One applicable processor: its product id, the revision it runs and what a flash would do.
void writeReportDevice(const std::string &productId, const char *type, const std::string &activeVersion,
                       float deviceVersion, float romVersion);
// Writes the tail and closes the report, when it is open.
void closeDiscoveryReport();

inline constexpr char REPORT_TYPE_SEP[] = "SEP Enclosure ROM";
inline constexpr char REPORT_TYPE_CONTROLLER[] = "Controller ROM";
