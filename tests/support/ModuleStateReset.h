#pragma once

// The process-wide state of the module that test cases change: the simulated library, the device
// tree's root, the registration tables, operation lists and bring-up attachments, the event sources and reenumeration
// subscribers, the status rows, the module and discovery switches.
namespace ModuleStateReset {

// Everything back as a new process has it.
void restore();

// As restore(), but the operation lists, registrations and bring-up attachments stay as they are:
// for a scene that attached them itself after the last restore() and attaches nothing else, so
// that it does not pay for attaching the whole library again.
void restoreKeepingOperations();

// How many times restore() has run in this process: a scene that attached after one knows whether
// anything has emptied its lists since.
unsigned long restores();

// Restores before every case of the program, so its cases pass in one process and in any order.
// Answers true, so that a program installs it as it starts.
bool installBeforeEveryCase();

} // namespace ModuleStateReset
