/*
 * Runs the command-line layer through registry.run with string streams for out and err, checking
 * the exit status (kSuccess, kUsage or kFailure) and the text written. Covers dispatch to nested
 * subcommands, help output, and how usage errors are reported. Also checks escaping of quoted text
 * in failure messages, NumberRange's two messages, terminalSafe's two line-break modes, isBlank
 * and displayText. Each error message starts with "kinora: " and takes exactly one line.
 */
#include "platform/cli/CommandRegistry.h"
#include "platform/cli/NumberRange.h"
#include "platform/cli/TerminalText.h"
#include "platform/cli/ValueJson.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace platform::cli;

TEST(CommandRegistry, RunsTheInnermostCommandAndMapsErrorsToUsage)
{
    CommandRegistry registry("tool", "A tool");
    std::string got;
    // A null handler makes group a routing node only: run with no subcommand it reports a usage
    // error.
    auto* group = registry.addCommand("group", "A group", nullptr);
    auto* leaf = registry.addCommand("leaf", "A leaf", [&](CommandContext& context) {
        context.out() << "leaf:" << got;
        return kSuccess;
    }, group);
    // VALUE is required, so "group leaf" with no argument is a usage error.
    leaf->add_option("VALUE", got)->required();
    registry.addCommand("fails", "Fails", [](CommandContext& context) { return context.fail("it broke"); });

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    // Unknown commands are named with their full path, and the help hint points at the enclosing
    // group's --help.
    const Case cases[] = {
        { { "group", "leaf", "x" }, kSuccess, "leaf:x", "" },
        { { "group", "leaf" }, kUsage, "", "tool: " },
        { { "group" }, kUsage, "", "needs a subcommand" },
        { {}, kUsage, "", "no command given" },
        { { "nope" }, kUsage, "", "kinora: unknown command 'nope' (see --help)\n" },
        { { "group", "nope" }, kUsage, "", "kinora: unknown command 'group nope' (see group --help)\n" },
        { { "group", "leaf", "x", "y" }, kUsage, "", "not expected" },
        { { "group", "--bogus" }, kUsage, "", "not expected" },
        { { "fails" }, kFailure, "", "kinora: it broke\n" },
        { { "group", "leaf", "--help" }, kSuccess, "Usage: tool group leaf [OPTIONS] VALUE", "" },
        { { "group", "--help" }, kSuccess, "Usage: tool group [OPTIONS] [SUBCOMMAND]", "" },
        { { "--help" }, kSuccess, "Usage: tool [OPTIONS]", "" },
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // got is shared by all cases, so it is cleared before each run.
        got.clear();
        EXPECT_EQ(registry.run(c.arguments, out, err), c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        const std::string errors = err.str();
        // Every failing run writes exactly one newline-terminated line to err.
        if (c.status != kSuccess) {
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        // "tool: " marks a case whose error wording is not pinned; only its status and single line
        // are checked.
        if (c.err != "tool: ") {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        }
    }
}

// Whatever a message quotes is written so that it cannot steer the terminal, and stays on
// its one line.
TEST(CommandRegistry, FailureMessagesAreEscaped)
{
    CommandRegistry registry("tool", "A tool");
    std::string value;
    registry.addCommand("echo", "Fails quoting its argument", [&](CommandContext& context) { return context.fail("no \"" + value + "\""); })
        ->add_option("VALUE", value);
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Escape bytes and newlines are written as backslash sequences, so the message stays on one
    // line. An unknown command's name is escaped in the same way.
    const Case cases[] = {
        { { "echo", "\x1b[31mred\x1b[0m" }, "kinora: no \"\\x1b[31mred\\x1b[0m\"\n" },
        { { "echo", "two\nlines" }, "kinora: no \"two\\nlines\"\n" },
        { { "\x1b]0;title\x07" }, "kinora: unknown command '\\x1b]0;title\\x07' (see --help)\n" },
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        registry.run(c.arguments, out, err);
        EXPECT_EQ(err.str(), c.err) << ::testing::PrintToString(c.arguments);
    }
}

TEST(NumberRange, SaysWhetherTheValueIsNoNumberOrOutOfRange)
{
    struct Case {
        const char* value;
        int status;
        const char* err;
    };
    // Text that is not a number gets "must be a number from 0 to 10" with the text quoted. A
    // number outside the range gets "must be from 0 to 10" with the number. A value too large for
    // int is reported as out of range.
    const Case cases[] = {
        { "3", kSuccess, "" },
        { "0", kSuccess, "" },
        { "abc", kUsage, "kinora: --retries: must be a number from 0 to 10, not \"abc\" (see --help)\n" },
        { "2x", kUsage, "must be a number from 0 to 10" },
        { "", kUsage, "must be a number from 0 to 10" },
        { "11", kUsage, "kinora: --retries: must be from 0 to 10, not 11 (see --help)\n" },
        { "-1", kUsage, "must be from 0 to 10, not -1" },
        { "99999999999999999999", kUsage, "must be from 0 to 10" },
    };
    for (const auto& c : cases) {
        // A fresh registry for each case, so retries starts at 0 each time.
        CommandRegistry registry("tool", "A tool");
        int retries = 0;
        registry.addCommand("run", "", [](CommandContext&) { return kSuccess; })->add_option("--retries", retries)->check(NumberRange(0, 10));
        std::ostringstream out, err;
        EXPECT_EQ(registry.run({ "run", "--retries", c.value }, out, err), c.status) << c.value;
        EXPECT_NE(err.str().find(c.err), std::string::npos) << c.value << ": " << err.str();
    }
}

TEST(TerminalText, EscapesWhatCouldSteerTheTerminal)
{
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
        std::string asSpaces;
    };
    const Case cases[] = {
        { "plain", "Songs for the road", "Songs for the road", "Songs for the road" },
        { "utf8", "Caf\xc3\xa9 \xe2\x80\x9c" "Cache\xe2\x80\x9d \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xe2\x80\x9c" "Cache\xe2\x80\x9d \xf0\x9f\x8e\xb5",
            "Caf\xc3\xa9 \xe2\x80\x9c" "Cache\xe2\x80\x9d \xf0\x9f\x8e\xb5" },
        { "escape", "\x1b[2J", "\\x1b[2J", "\\x1b[2J" },
        { "bell and delete", std::string("a\x07" "b\x7f"), "a\\x07b\\x7f", "a\\x07b\\x7f" },
        { "line breaks", "one\ntwo\r\tthree", "one\\ntwo\\r\\tthree", "one two  three" },
        { "nul", std::string("a\0b", 3), "a\\x00b", "a\\x00b" },
        { "C1 control", "\xc2\x9b" "31m", "\\u009b31m", "\\u009b31m" },
        { "stray byte", "\x9b" "31m", "\\x9b31m", "\\x9b31m" },
        { "cut sequence", "ab\xe2\x80", "ab\\xe2\\x80", "ab\\xe2\\x80" },
        { "overlong", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalSafe(c.text), c.escaped) << c.name;
        EXPECT_EQ(terminalSafe(c.text, LineBreaks::AsSpaces), c.asSpaces) << c.name;
    }
}

TEST(CommandRegistry, BlankValues)
{
    // Whitespace written as multi-byte UTF-8 counts as blank as well as ASCII spaces and line
    // breaks.
    for (const char* blank : { "", " ", "   ", "\t\n\r", "\xc2\xa0", " \xe3\x80\x80 ", "\xe2\x80\x83\xe2\x80\xa8" })
        EXPECT_TRUE(isBlank(blank)) << ::testing::PrintToString(std::string(blank));
    // The multi-byte sequence and the lone escape byte in this list are not blank.
    for (const char* text : { "a", " a ", "\xc3\xa9", "\xe2\x80\x8b", ".", "\x1b" })
        EXPECT_FALSE(isBlank(text)) << ::testing::PrintToString(std::string(text));
}

// Stored values are shown as the terminal may safely get them.
TEST(ValueJson, DisplayTextEscapesControlCharacters)
{
    // Strings are escaped for the terminal, and true is shown as "YES".
    EXPECT_EQ(displayText(platform::Value(std::string("\x1b[1mLoud"))), "\\x1b[1mLoud");
    EXPECT_EQ(displayText(platform::Value(std::string("Caf\xc3\xa9"))), "Caf\xc3\xa9");
    EXPECT_EQ(displayText(platform::Value(true)), "YES");
}
