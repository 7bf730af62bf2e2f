#include "app/commands/KinoraCommandLine.h"
#include "service/commands/AccountCommands.h"
#include "ui/commands/UiCommands.h"

#include <iostream>

int main(int argc, char** argv)
{
    kinora::KinoraCommandLine commandLine;
    kinora::registerUiCommands(commandLine.registry());
    kinora::registerAccountCommands(commandLine.registry());
    return commandLine.run(argc, argv, std::cout, std::cerr);
}
