#include "app/commands/KinoraCommandLine.h"
#include "platform/media/SoundLibraryMessages.h"
#include "service/commands/AccountCommands.h"
#include "ui/commands/UiCommands.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Before any thread: the sound libraries read their environment when first loaded.
    platform::media::SoundLibraryMessages::quietEnvironment();
    kinora::KinoraCommandLine commandLine;
    kinora::registerUiCommands(commandLine.registry());
    kinora::registerAccountCommands(commandLine.registry());
    return commandLine.run(argc, argv, std::cout, std::cerr);
}
