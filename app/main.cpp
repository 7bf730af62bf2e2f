#include "app/commands/KinoraCommandLine.h"

#include <iostream>

int main(int argc, char** argv)
{
    kinora::KinoraCommandLine commandLine;
    return commandLine.run(argc, argv, std::cout, std::cerr);
}
