// A second process for the preferences tests: opens the store, says "ready" on its
// standard output, waits until its standard input closes (so that several start writing
// at the same moment, or the test changes the file meanwhile), then changes the store
// and flushes.
//
//   userdefaults_writer FILE write PREFIX COUNT   sets PREFIX0 … PREFIX<COUNT-1>, flushing after each
//   userdefaults_writer FILE remove KEY           removes KEY
//   userdefaults_writer FILE set KEY VALUE        sets KEY to the text VALUE
//
// Exits 0 when every flush reached the disk.

#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    auto defaults = platform::UserDefaults::open(argv[1]);
    (void)defaults->dictionaryRepresentation();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }

    const std::string action = argv[2];
    bool ok = true;
    if (action == "write" && argc == 5) {
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            defaults->setObject(std::int64_t { i }, argv[3] + std::to_string(i));
            ok = defaults->synchronize() && ok;
        }
    } else if (action == "remove" && argc == 4) {
        defaults->removeObject(argv[3]);
        ok = defaults->synchronize();
    } else if (action == "set" && argc == 5) {
        ok = defaults->setObject(std::string(argv[4]), argv[3]) && defaults->synchronize();
    } else {
        return 2;
    }
    return ok ? 0 : 1;
}
