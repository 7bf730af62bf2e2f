#include "platform/cli/CommandRegistry.h"

#include "platform/cli/TerminalText.h"

#include <ostream>
#include <sstream>

namespace platform::cli {

namespace {

// The innermost command named on the line (the root when none is).
const CLI::App* innermostParsed(const CLI::App& root)
{
    const CLI::App* app = &root;
    for (bool descended = true; descended;) {
        descended = false;
        for (const CLI::App* sub : app->get_subcommands()) {
            if (!sub->parsed())
                continue;
            app = sub;
            descended = true;
            break;
        }
    }
    return app;
}

// The first line of a parse error's text, which CLI11 may follow with more.
std::string firstLine(std::string message)
{
    if (auto newline = message.find('\n'); newline != std::string::npos)
        message.resize(newline);
    return message;
}

// "kinora settings list": the command's names from the program down.
std::string commandLineName(const CLI::App& app)
{
    const CLI::App* parent = app.get_parent();
    return parent ? commandLineName(*parent) + " " + app.get_name() : app.get_name();
}

} // namespace

bool isBlank(std::string_view text)
{
    // The Unicode white space beyond ASCII, in UTF-8: U+0085, U+00A0, U+1680, U+2000 to
    // U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    static constexpr std::string_view kWideSpaces[] = { "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
        "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a",
        "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80" };
    while (!text.empty()) {
        if (std::string_view(" \t\n\r\v\f").find(text.front()) != std::string_view::npos) {
            text.remove_prefix(1);
            continue;
        }
        bool wide = false;
        for (const auto space : kWideSpaces) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                wide = true;
                break;
            }
        }
        if (!wide)
            return false;
    }
    return true;
}

int CommandContext::fail(const std::string& message, int status)
{
    // Messages quote what was typed or received; it must not steer the terminal, and
    // the message stays on its one line.
    m_err << "kinora: " << terminalSafe(message) << '\n';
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
        // Help of the innermost command named on the line, whose usage line names the
        // whole command ("Usage: kinora settings list").
        const CLI::App* target = innermostParsed(m_root);
        const CLI::App* parent = target->get_parent();
        out << target->help(parent ? commandLineName(*parent) : std::string());
        return kSuccess;
    } catch (const CLI::CallForAllHelp&) {
        out << m_root.help("", CLI::AppFormatMode::All);
        return kSuccess;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return kSuccess;
    } catch (const CLI::ExtrasError& error) {
        // A word where a command is expected names a command that does not exist.
        const CLI::App* innermost = innermostParsed(m_root);
        const auto extras = m_root.remaining();
        if (!innermost->get_subcommands({}).empty() && !extras.empty() && !extras.front().empty() && extras.front()[0] != '-') {
            const std::string prefix = innermost == &m_root ? std::string() : commandLineName(*innermost).substr(m_root.get_name().size() + 1) + " ";
            return context.fail("unknown command '" + prefix + extras.front() + "' (see " + prefix + "--help)", kUsage);
        }
        return context.fail(firstLine(error.what()) + " (see --help)", kUsage);
    } catch (const CLI::ParseError& error) {
        return context.fail(firstLine(error.what()) + " (see --help)", kUsage);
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
