#pragma once

#include <string>

// The XML report that discovery mode ("/d") writes instead of flashing: one line per element, a
// `device` entry per applicable processor. Every text that comes from a device or an option is
// escaped, so a product id holding "&" or "<" keeps the document well-formed. The report is
// gathered in memory and written out whole when Install closes it: a new file renamed over the
// named one, so that a reader finds the earlier report or the whole new one, never a part. In a
// folder that takes no new file, a file that can be written is written in place, and so is a device
// or a pipe of the user or root. The path is walked as every file the engine writes: another user's
// link on the way, or another user's file, device or pipe, is never written.

// Adds to the open report, only in discovery mode: the characters added, else the discovery mode
// flag (0 or 1).
[[gnu::format(printf, 1, 2)]] int discoveryPrintf(const char *format, ...);

// Starts the report named by "/d" with its head, dropping what an earlier discovery gathered. A
// report that cannot be written there (a missing folder, a file that can be written neither by
// rename nor in place, a device that cannot be opened, a path that the walk refuses) logs why, keeps
// the problem and sets status 7, and the caller runs no discovery.
bool openDiscoveryReport();
// Why the named report was refused by the last check: one line naming it; empty when it was not.
const std::string &discoveryReportProblem();
// One applicable processor: its product id, the revision it runs and what a flash would do.
void writeReportDevice(const std::string &productId, const char *type, const std::string &activeVersion,
                       float deviceVersion, float romVersion);
// Adds the tail and writes the report out, when it is open: true when it was written whole; false
// when it was not open, or with one log line when a write or the close failed (the named file is
// then as it was; a file written in place is as it was when the room for the report could not be
// had, as on a full disk or past a file-size limit).
bool closeDiscoveryReport();
// Drops an open report without writing it: a session that ends without Install leaves no part of
// a report behind.
void discardDiscoveryReport();

inline constexpr char REPORT_TYPE_SEP[] = "SEP Enclosure ROM";
inline constexpr char REPORT_TYPE_CONTROLLER[] = "Controller ROM";
