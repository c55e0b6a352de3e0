#pragma once

// The module initialiser of the flash and maintenance operations: records one operation creator
// per (device type, operation) pair, for a host to attach by name, and teaches the command-status
// table the flash error (CHECK CONDITION, ILLEGAL REQUEST, ASC 0x2C, any ASCQ and command status:
// "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"). Running it again adds nothing: known pairs are ignored
// and the row replaces its twin.
void registerFlashOperations();
