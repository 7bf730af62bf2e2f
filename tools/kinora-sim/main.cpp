// kinora-sim: the stand-in video service for tests and demos.
// Usage: kinora-sim [--port N] [--seed N] [--data DIR]

#include "tools/kinora-sim/Server.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    CLI::App app { "Stand-in video service on 127.0.0.1 for tests and demos" };
    std::uint16_t port = 8080;
    std::uint64_t seed = 1;
    std::string data;
    app.add_option("--port", port, "Port on 127.0.0.1 (0 picks a free one)");
    app.add_option("--seed", seed, "Seed of the generated catalogue");
    app.add_option("--data", data, "Directory holding categories.plist and genres.plist")->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);

    // Signals are waited for on this thread, so they must be blocked before any other
    // thread exists (the server's threads inherit the mask).
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::Server server(sim::ServerOptions { seed, data, 24 });
    if (auto started = server.start(port); !started) {
        std::cerr << "kinora-sim: " << started.error().localizedDescription() << "\n";
        return 1;
    }
    // The first line of output is the base URL, for scripts that start the server.
    std::cout << server.baseUrl() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
