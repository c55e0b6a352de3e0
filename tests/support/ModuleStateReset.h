#pragma once

// The process-wide state of the module that test cases change: the simulated library, the device
// tree's root, the registration tables, operation lists and bring-up attachments, the event sources and reenumeration
// subscribers, the status rows, the module and discovery switches.
namespace ModuleStateReset {

// Everything back as a new process has it.
void restore();

// Restores before every case of the program, so its cases pass in one process and in any order.
// Answers true, so that a program installs it as it starts.
bool installBeforeEveryCase();

} // namespace ModuleStateReset
