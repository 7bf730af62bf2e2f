/*
 * Tests the store's predicate language in three ways: parsing a format string with positional
 * arguments, validating a parsed predicate against the Video entity of the test model, and
 * evaluating it. The parser table pairs each format with whether it must be accepted and, for a
 * refusal, a fragment that the error's localized description must contain. The last test saves
 * five videos to a new store file. It then runs every predicate twice, as a fetch request and
 * through evaluate over objects fetched without a predicate. Both runs must pick the same titles.
 */
#include "platform/store/Predicate.h"
#include "platform/store/TextFolding.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace kinora::testing {
namespace {

// One row of the parser table. messagePart is only looked at when the row expects a refusal, so
// accepted rows leave it empty.
struct ParseCase {
    const char* format;
    std::vector<Value> arguments;
    bool accepted;
    const char* messagePart; // for refusals
};

TEST(PredicateTest, ParserAcceptsTheSupportedFormsAndRefusesTheRest)
{
    // Accepted forms are == and != with %d or %@, contains[cd], && and || with parentheses, nil,
    // and padding spaces. Refused are ordering operators, an uppercase CONTAINS (seen as a bare
    // key, so a comparison was expected), contains without both the c and d flags, quoted or bare
    // literals, two relationship hops, an argument of the wrong kind, too few or too many
    // arguments, an unclosed parenthesis, a dangling operator, empty input, and text left after a
    // complete expression.
    const std::vector<ParseCase> cases {
        { "state != %d", { Value(2) }, true, "" },
        { "folder.name == %@", { Value("Cache") }, true, "" },
        { "state == %d && folder.name == %@", { Value(2), Value("Cache") }, true, "" },
        { "title contains[cd] %@ || author contains[cd] %@", { Value("a"), Value("a") }, true, "" },
        { "(state == %d || state == %d) && title != nil", { Value(0), Value(4) }, true, "" },
        { "  title==%@  ", { Value("x") }, true, "" },
        { "state > %d", { Value(2) }, false, "unexpected \">\"" },
        { "title CONTAINS %@", { Value("x") }, false, "expected \"==\"" },
        { "title contains %@", { Value("x") }, false, "contains[cd]" },
        { "title contains[c] %@", { Value("x") }, false, "contains[cd]" },
        { "title == 'x'", {}, false, "unexpected \"'\"" },
        { "state == 2", {}, false, "unexpected \"2\"" },
        { "title == abc", {}, false, "literals are not supported" },
        { "folder.library.name == %@", { Value("x") }, false, "more than one relationship hop" },
        { "state == %d", { Value("two") }, false, "needs an integer" },
        { "state == %d", {}, false, "missing argument" },
        { "state == %d", { Value(1), Value(2) }, false, "2 arguments given for 1 placeholders" },
        { "(state == %d", { Value(1) }, false, "expected \")\"" },
        { "state == %d &&", { Value(1) }, false, "expected a key path" },
        { "title contains[cd] nil", {}, false, "needs a string argument" },
        { "title contains[cd] %d", { Value(3) }, false, "needs a string argument" },
        { "", {}, false, "expected a key path" },
        { "state == %d; DROP TABLE Video", { Value(1) }, false, "unexpected \";\"" },
    };
    for (const auto& c : cases) {
        // One test runs every row, so the trace names the format whose check failed.
        SCOPED_TRACE(c.format);
        auto parsed = Predicate::parse(c.format, c.arguments);
        EXPECT_EQ(parsed.ok(), c.accepted);
        // The message is read only when parsing really failed. A row that was wrongly accepted is
        // reported by the equality check above and never has error() read from a successful
        // result.
        if (!parsed.ok() && !c.accepted) {
            EXPECT_NE(parsed.error().localizedDescription().find(c.messagePart), std::string::npos) << parsed.error().localizedDescription();
        }
    }
}

// Every format here parses, so each refusal comes from validate checking it against the entity.
// The reasons are an unknown key, a hop through a to-many, a key missing at the end of a hop,
// contains on a non-string, an argument that does not fit the attribute type, and a relationship
// compared with anything but nil. An integer argument is accepted for the Double rating, but no
// string is accepted for the integer state or the Date lastModified.
TEST(PredicateTest, ValidationAgainstTheEntity)
{
    // The default version 2 model includes rating and items; with version 1 those rows would fail
    // as unknown keys.
    const auto model = makeTestModel();
    const auto& video = *model->entity("Video");
    struct Case {
        const char* format;
        std::vector<Value> arguments;
        bool valid;
    };
    const std::vector<Case> cases {
        { "title == %@", { Value("x") }, true },
        { "folder.name == %@", { Value("x") }, true },
        { "lastModified == %@", { Value(Date {}) }, true },
        { "rating == %@", { Value(1) }, true },
        { "nothing == %@", { Value("x") }, false },
        { "items.order == %d", { Value(1) }, false }, // a to-many is not a hop
        { "folder.nothing == %@", { Value("x") }, false },
        { "state contains[cd] %@", { Value("1") }, false },
        { "title == %d", { Value(1) }, false },
        { "state == %@", { Value("1") }, false },
        { "lastModified == %@", { Value("yesterday") }, false },
        { "folder == nil", {}, true },
        { "folder != nil", {}, true },
        { "folder == %@", { Value("Music") }, false }, // a relationship is only compared with nil
        { "folder contains[cd] %@", { Value("M") }, false },
        { "items == nil", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto parsed = Predicate::parse(c.format, c.arguments);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->validate(video).ok(), c.valid);
    }
}

// Folding lowercases, drops diacritics (è, Å and ö become e, a and o) and expands ß to ss. Text
// without case or accents is left unchanged.
TEST(PredicateTest, FoldingIgnoresCaseAndDiacritics)
{
    EXPECT_EQ(foldForSearch("Crème Brûlée"), foldForSearch("CREME BRULEE"));
    EXPECT_EQ(foldForSearch("Ångström"), "angstrom");
    EXPECT_EQ(foldForSearch("Straße"), "strasse");
    EXPECT_EQ(foldForSearch("日本"), "日本");
}

// Every case runs twice: in SQL over the saved rows and in memory over the objects;
// both must select exactly the expected titles.
TEST(PredicateTest, SqlAndMemoryAgree)
{
    AppEnvironment env;
    auto open = openTestStore(env.home() / "store.sqlite");
    auto& context = *open.context;
    // The one folder that the first and third rows join, giving folder.name and folder predicates
    // both a match and a miss.
    auto music = context.insertNewObject("Folder");
    ASSERT_TRUE(music->setValueForKey("name", Value("Music")).ok());
    struct Row {
        const char* title;
        const char* author;
        int state;
        bool inMusic;
    };
    const std::vector<Row> rows {
        { "Crème Brûlée", "Chef", 2, true },
        { "creme fraiche", nullptr, 0, false },
        { "Bohemian Rhapsody", "Queen", 2, true },
        { "' OR 1=1 --", "Mallory", 3, false },
        { nullptr, "Nobody", 4, false },
    };
    for (const auto& row : rows) {
        auto video = context.insertNewObject("Video");
        // A null title or author stores an empty Value, so these rows test nil handling rather
        // than an empty string.
        ASSERT_TRUE(video->setValueForKey("title", row.title ? Value(row.title) : Value()).ok());
        ASSERT_TRUE(video->setValueForKey("author", row.author ? Value(row.author) : Value()).ok());
        ASSERT_TRUE(video->setValueForKey("state", Value(row.state)).ok());
        if (row.inMusic) {
            ASSERT_TRUE(video->setToOne("folder", music).ok());
        }
    }
    // Saved first so the SQL path has rows; the unfiltered fetch below gives the objects for the
    // in-memory path.
    ASSERT_TRUE(context.save().ok());
    auto all = context.executeFetchRequest({ "Video" });
    ASSERT_TRUE(all.ok());

    struct Case {
        const char* format;
        std::vector<Value> arguments;
        std::set<std::string> titles; // "" stands for the untitled row
    };
    // "CREME" matches both crème rows because both sides are folded. An empty search string
    // matches no row. Quotes and SQL words in an argument are compared only as literal text.
    // "title != %@" keeps the untitled row, so nil counts as different from any value in both
    // paths. "folder.name == nil" selects videos with no folder at all. The double 2.0 matches
    // integer state 2. The last compound row takes state 0, plus state 4 with author "Nobody"
    // (folded contains "body").
    const std::vector<Case> cases {
        { "title contains[cd] %@", { Value("CREME") }, { "Crème Brûlée", "creme fraiche" } },
        { "title contains[cd] %@ || author contains[cd] %@", { Value("que"), Value("que") }, { "Bohemian Rhapsody" } },
        { "title contains[cd] %@", { Value("") }, {} },
        { "title == %@", { Value("' OR 1=1 --") }, { "' OR 1=1 --" } },
        { "title == %@", { Value("x' OR '1'='1") }, {} },
        { "title == nil", {}, { "" } },
        { "author != nil", {}, { "Crème Brûlée", "Bohemian Rhapsody", "' OR 1=1 --", "" } },
        { "title != %@", { Value("Bohemian Rhapsody") }, { "Crème Brûlée", "creme fraiche", "' OR 1=1 --", "" } },
        { "state == %d && folder.name == %@", { Value(2), Value("Music") }, { "Crème Brûlée", "Bohemian Rhapsody" } },
        { "folder.name == nil", {}, { "creme fraiche", "' OR 1=1 --", "" } },
        { "folder == nil", {}, { "creme fraiche", "' OR 1=1 --", "" } },
        { "folder != nil && state == %d", { Value(2) }, { "Crème Brûlée", "Bohemian Rhapsody" } },
        { "state == %d || (state == %d && author contains[cd] %@)", { Value(0), Value(4), Value("BODY") }, { "creme fraiche", "" } },
        { "state == %@", { Value(2.0) }, { "Crème Brûlée", "Bohemian Rhapsody" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto predicate = Predicate::parse(c.format, c.arguments);
        ASSERT_TRUE(predicate.ok()) << predicate.error().localizedDescription();
        auto fetched = context.executeFetchRequest({ "Video", *predicate });
        ASSERT_TRUE(fetched.ok()) << fetched.error().localizedDescription();
        std::set<std::string> fromSql;
        for (const auto& object : *fetched)
            fromSql.insert(object->valueForKey("title").stringValue());
        std::set<std::string> inMemory;
        for (const auto& object : *all) {
            if (predicate->evaluate(*object))
                inMemory.insert(object->valueForKey("title").stringValue());
        }
        // Each path is compared with the expected set and not with the other path, so a mistake
        // made by both still fails.
        EXPECT_EQ(fromSql, c.titles);
        EXPECT_EQ(inMemory, c.titles);
    }
}

} // namespace
} // namespace kinora::testing
