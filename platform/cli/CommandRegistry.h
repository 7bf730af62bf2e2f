#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1; // the operation failed
inline constexpr int kUsage = 2; // the command line was wrong

// What a command handler has to work with: where to print and in which form.
class CommandContext {
public:
    CommandContext(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    bool json() const { return m_json; }
    void setJson(bool json) { m_json = json; }
    std::ostream& out() { return m_out; }
    // The command being run, as its names stand on the line ("folders delete").
    const std::string& commandPath() const { return m_commandPath; }
    void setCommandPath(std::string path) { m_commandPath = std::move(path); }

    // One line on standard error, "kinora: <message>", and the failure status.
    int fail(const std::string& message, int status = kFailure);
    // Prints one JSON document.
    void emit(const nlohmann::json&);

private:
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_json { false };
    std::string m_commandPath;
};

using CommandHandler = std::function<int(CommandContext&)>;

// Whether a value holds nothing but white space and line breaks (ASCII and Unicode
// spaces): no name, text or search a user can mean, so commands refuse it before they
// store or send anything.
bool isBlank(std::string_view);

// The command line: a tree of commands built with CLI11. Each module registers its
// commands (and their options) here; run() parses, prints help or one usage line, and
// calls the handler of the innermost command given.
class CommandRegistry {
public:
    CommandRegistry(std::string programName, std::string description);

    CLI::App& root() { return m_root; }

    // Adds a command under parent (root when null) with the handler to run when it is
    // the innermost command on the line. Options are added to the returned App.
    CLI::App* addCommand(const std::string& name, const std::string& description, CommandHandler, CLI::App* parent = nullptr);

    // Runs before any handler, after parsing (applies global options).
    void setBeforeRun(std::function<int(CommandContext&)> hook) { m_beforeRun = std::move(hook); }

    int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

    CommandContext* context() { return m_context; }

private:
    CLI::App m_root;
    std::map<const CLI::App*, CommandHandler> m_handlers;
    std::function<int(CommandContext&)> m_beforeRun;
    CommandContext* m_context { nullptr };
};

} // namespace platform::cli
