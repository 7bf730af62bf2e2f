#include "platform/cli/CommandRegistry.h"

#include <ostream>
#include <sstream>

namespace platform::cli {

int CommandContext::fail(const std::string& message, int status)
{
    m_err << "kinora: " << message << '\n';
    m_err.flush();
    return status;
}

void CommandContext::emit(const nlohmann::json& document)
{
    // Replace invalid UTF-8 rather than throwing: text comes from the network.
    m_out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

CommandRegistry::CommandRegistry(std::string programName, std::string description)
    : m_root(std::move(description), std::move(programName))
{
    m_root.require_subcommand(0, 1);
    m_root.fallthrough();
}

CLI::App* CommandRegistry::addCommand(const std::string& name, const std::string& description, CommandHandler handler, CLI::App* parent)
{
    CLI::App* command = (parent ? parent : &m_root)->add_subcommand(name, description);
    command->fallthrough();
    if (handler)
        m_handlers[command] = std::move(handler);
    return command;
}

int CommandRegistry::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<const char*> argv;
    argv.push_back(m_root.get_name().c_str());
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    return run(static_cast<int>(argv.size()), argv.data(), out, err);
}

int CommandRegistry::run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CommandContext context(out, err);
    m_context = &context;
    struct ResetContext {
        CommandContext*& slot;
        ~ResetContext() { slot = nullptr; }
    } reset { m_context };

    try {
        m_root.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Help of the innermost command named on the line.
        const CLI::App* target = &m_root;
        for (bool descended = true; descended;) {
            descended = false;
            for (const CLI::App* sub : target->get_subcommands()) {
                target = sub;
                descended = true;
                break;
            }
        }
        out << target->help();
        return kSuccess;
    } catch (const CLI::CallForAllHelp&) {
        out << m_root.help("", CLI::AppFormatMode::All);
        return kSuccess;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        if (auto newline = message.find('\n'); newline != std::string::npos)
            message.resize(newline);
        return context.fail(message + " (see --help)", kUsage);
    }

    const CLI::App* innermost = &m_root;
    std::string commandPath;
    for (bool descended = true; descended;) {
        descended = false;
        for (const CLI::App* sub : innermost->get_subcommands()) {
            innermost = sub;
            commandPath += (commandPath.empty() ? "" : " ") + sub->get_name();
            descended = true;
            break;
        }
    }
    context.setCommandPath(commandPath);
    auto handler = m_handlers.find(innermost);
    if (handler == m_handlers.end()) {
        if (innermost == &m_root)
            return context.fail("no command given (see --help)", kUsage);
        return context.fail("'" + innermost->get_name() + "' needs a subcommand (see " + innermost->get_name() + " --help)", kUsage);
    }
    if (m_beforeRun) {
        if (int status = m_beforeRun(context); status != kSuccess)
            return status;
    }
    return handler->second(context);
}

} // namespace platform::cli
