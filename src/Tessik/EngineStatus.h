#pragma once

// The session status codes that the host-facing component turns into its answers.
enum EngineStatus : int {
    STATUS_NOTHING_FAILED = 0,
    // Nothing is to be flashed, by request (list only, discovery report, help shown).
    STATUS_NOTHING_TO_FLASH = 4,
    // The help text was shown; turned into 4 before the options' parse answers.
    STATUS_HELP_SHOWN = 5,
    STATUS_NO_FLASH_OPERATION = 6,
    // The options or the ROM image are not usable, or the discovery report cannot be written.
    STATUS_NOT_USABLE = 7,
    // A component reported a negative failure code: data may be lost.
    STATUS_CRITICAL_FAILURE = 8,
    // The flash failed, or it was still running at the time limit, or the discovery report could
    // not be written out.
    STATUS_FLASH_FAILED = 9,
};
