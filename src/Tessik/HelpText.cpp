/*
 * Writes the fixed options text to the console; the program path passed in is ignored.
 */
#include "src/Tessik/HelpText.h"

#include "src/Tessik/OptionsHelp.h"

#include "platform/console/Console.h"

void showHelp(const char *)
{
    console::writeCharacters(optionsHelpText);
}
