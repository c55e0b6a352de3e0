/*
 * Lays out the 64 bytes of surface-analysis settings and run history. Options and scheduling
 * values come first, then the state and start of the current run, then the state, status, start
 * and end of the last one. Alignment 1 throughout lets the record be overlaid at any byte position
 * inside a larger buffer.
 */
#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// Surface-analysis settings, as they lie inside the surface status.
struct _SURFACE_ANALYSIS_SETTINGS {
    Payload::DWord dwOptions;
    Payload::Word wSurfaceAnalysisPriority;
    Payload::Word wConcurrentIdleDelay;
    uint8_t bNextScanFrequency;
    // Two arrays of seven bytes follow each other, 9 to 15 and 16 to 22. With the state byte at 23
    // they bring the next number to offset 24.
    uint8_t bExpectedIdleTimeStart[7];
    uint8_t bExpectedIdleTimeDuration[7];
    uint8_t bCurrentRunState;
    // A point in time takes eight bytes here: a 16-bit year, a byte each for month and day, and a
    // 32-bit tick value. The same group returns at 36 for the start of the last run and at 44 for
    // its end.
    Payload::Word wCurrentRunStartYear;
    uint8_t bCurrentRunStartMonth;
    uint8_t bCurrentRunStartDay;
    Payload::DWord dwCurrentRunStartTicks;
    uint8_t bCurrentRunPercentComplete;
    uint8_t bLastRunState;
    Payload::Word wLastRunStatus;
    Payload::Word wLastRunStartYear;
    uint8_t bLastRunStartMonth;
    uint8_t bLastRunStartDay;
    Payload::DWord dwLastRunStartTicks;
    // The end time exists for the last run only; the current run has a percentage in its place.
    Payload::Word wLastRunEndYear;
    uint8_t bLastRunEndMonth;
    uint8_t bLastRunEndDay;
    Payload::DWord dwLastRunEndTicks;
    uint8_t bLastRunPercentComplete;
    uint8_t reserved[11];
};

// Ties the record to 64 bytes: the fields end at 53 and the reserved tail adds 11.
static_assert(sizeof(_SURFACE_ANALYSIS_SETTINGS) == 64);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, dwOptions) == 0);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wSurfaceAnalysisPriority) == 4);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wConcurrentIdleDelay) == 6);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bNextScanFrequency) == 8);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bExpectedIdleTimeStart) == 9);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bExpectedIdleTimeDuration) == 16);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bCurrentRunState) == 23);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wCurrentRunStartYear) == 24);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bCurrentRunStartMonth) == 26);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bCurrentRunStartDay) == 27);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, dwCurrentRunStartTicks) == 28);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bCurrentRunPercentComplete) == 32);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunState) == 33);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wLastRunStatus) == 34);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wLastRunStartYear) == 36);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunStartMonth) == 38);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunStartDay) == 39);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, dwLastRunStartTicks) == 40);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, wLastRunEndYear) == 44);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunEndMonth) == 46);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunEndDay) == 47);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, dwLastRunEndTicks) == 48);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, bLastRunPercentComplete) == 52);
static_assert(offsetof(_SURFACE_ANALYSIS_SETTINGS, reserved) == 53);
