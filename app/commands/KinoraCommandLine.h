#pragma once

#include "app/ApplicationLifetime.h"
#include "platform/cli/CommandRegistry.h"

#include <functional>

#include <memory>
#include <optional>
#include <string>

namespace kinora {

// The `kinora` command: global options (--home, --service, --json) and every module's
// commands. Each module adds its commands in one register function, listed in
// KinoraCommandLine.cpp.
class KinoraCommandLine {
public:
    KinoraCommandLine();
    int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

    platform::cli::CommandRegistry& registry() { return m_registry; }

private:
    int prepare(platform::cli::CommandContext&);
    int runAndShutDown(const std::function<int()>& run);

    platform::cli::CommandRegistry m_registry;
    std::string m_home;
    std::string m_service;
    CLI::Option* m_serviceOption { nullptr };
    bool m_json { false };
    // The application, launched for commands that use its services; shut down when the
    // command has run.
    std::unique_ptr<ApplicationLifetime> m_application;
};

} // namespace kinora
