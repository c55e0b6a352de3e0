#pragma once

#include <string>

// The host's wide command line as the engine reads its options: split by the system's rules into
// arguments, each in UTF-8 with the byte 0x1A for input that is not UTF-16, behind an array of
// count + 1 pointers that ends with null. The texts live as long as the process.
struct ArgumentVector {
    int argc = 0;
    // Null when argc is 0.
    const char *const *argv = nullptr;

    // An empty line gives no arguments; a line of only the program's name gives one.
    static ArgumentVector fromCommandLine(const std::u16string &commandLine);
};
