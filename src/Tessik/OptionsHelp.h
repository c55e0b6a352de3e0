#pragma once

// The help text of the options, as "/h" and "/?" show it: the engine's and the host's.
inline constexpr char optionsHelpText[] = "OPTIONS:\n"
                                          "       /d FILE      Write discovery information in XML\n"
                                          "       /e           Flash even if the device is already up to date\n"
                                          "       /f           Always flash applicable devices (same as /e /g)\n"
                                          "       /g           Flash if the device has a later firmware\n"
                                          "       /h /?        Display this text and exit\n"
                                          "       /i FILE      Set the ROM image file name (+)\n"
                                          "       /m           Flash devices that might be shared\n"
                                          "       /q           Display all discovered devices\n"
                                          "       /s           Silent, do not display any text\n"
                                          "       /t DEVICEID  Add a device to flash/product id (e.g. /tQev22) (+)\n"
                                          "       /v VERSION   Set the ROM version (+)\n"
                                          "   Options marked (+) are required for ROM flash.\n"
                                          "\n";
