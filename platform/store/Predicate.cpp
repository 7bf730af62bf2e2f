/*
 * Turns a predicate format string into an immutable tree of And, Or and Comparison nodes, then
 * uses that tree to validate, evaluate in memory, write SQL and format it back. tokenize() splits
 * the text into tokens that carry their offsets, and Parser builds the tree with "||" above "&&"
 * above parentheses, using up the arguments in placeholder order. Contains arguments are folded
 * once, when parsing. validate() must resolve every key path against the entity first, because
 * evaluateNode() and appendNodeSql() resolve the path again without checking. The in-memory and
 * SQL forms follow the same rules; for example, an empty contains needle matches nothing in
 * either.
 */
#include "platform/store/Predicate.h"

#include "platform/store/Database.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/TextFolding.h"
#include "platform/store/detail/QuotedIdentifier.h"
#include "platform/store/detail/StoreValues.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace platform {

enum class Operator { Equal, NotEqual, Contains };

// And and Or nodes use only left and right; Comparison nodes use keyPath, op and argument, plus
// foldedArgument for Contains. Nodes are shared const, so conjunction() can reuse both predicates'
// trees without copying them.
struct Predicate::Node {
    enum class Kind { And, Or, Comparison } kind { Kind::Comparison };
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
    // One component is an attribute or a to-one relationship on its own; two components are a
    // to-one hop followed by an attribute on its destination.
    std::vector<std::string> keyPath; // one or two components
    Operator op { Operator::Equal };
    Value argument;
    // Filled at parse time so that evaluation only has to fold the object's value; it stays empty
    // for "==" and "!=".
    std::string foldedArgument; // for contains
};

namespace {

using Node = Predicate::Node;

// Every tokenizer, parser and validation error shares this domain and code; only the message tells
// them apart.
Error predicateError(const std::string& message)
{
    return Error(kStoreErrorDomain, 134100, message);
}

enum class TokenKind { Identifier, Dot, Open, Close, Equal, NotEqual, And, Or, Contains, ObjectArgument, IntegerArgument, Nil, End };

struct Token {
    TokenKind kind;
    std::string text;
    // Byte offset into the format string, quoted in error messages.
    std::size_t position;
};

// Scans left to right and skips whitespace, trying two-character operators before single
// characters; a lone "=", "!" or "&" is an error. Example: "a.b == %@" yields Identifier@0, Dot@1,
// Identifier@2, Equal@4, ObjectArgument@7 and End@9.
Result<std::vector<Token>> tokenize(std::string_view format)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto isIdentifierStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    auto isIdentifierPart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < format.size()) {
        const char c = format[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        const std::string_view rest = format.substr(i);
        // Records the offset before advancing i, since both rest and i are captured by reference.
        auto push = [&](TokenKind kind, std::size_t length) {
            tokens.push_back({ kind, std::string(rest.substr(0, length)), i });
            i += length;
        };
        if (rest.starts_with("==")) {
            push(TokenKind::Equal, 2);
        } else if (rest.starts_with("!=")) {
            push(TokenKind::NotEqual, 2);
        } else if (rest.starts_with("&&")) {
            push(TokenKind::And, 2);
        } else if (rest.starts_with("||")) {
            push(TokenKind::Or, 2);
        } else if (rest.starts_with("%@")) {
            push(TokenKind::ObjectArgument, 2);
        } else if (rest.starts_with("%d")) {
            push(TokenKind::IntegerArgument, 2);
        } else if (c == '(') {
            push(TokenKind::Open, 1);
        } else if (c == ')') {
            push(TokenKind::Close, 1);
        } else if (c == '.') {
            push(TokenKind::Dot, 1);
        } else if (isIdentifierStart(c)) {
            std::size_t length = 1;
            while (length < rest.size() && isIdentifierPart(rest[length]))
                ++length;
            const std::string_view word = rest.substr(0, length);
            // Keywords are matched only as whole words, so an identifier such as "nilled" stays an
            // identifier.
            if (word == "contains") {
                // "[cd]" must follow with no space in between, and one token covers both parts:
                // twelve characters for "contains[cd]".
                if (!rest.substr(length).starts_with("[cd]"))
                    return predicateError("only the case- and diacritic-insensitive \"contains[cd]\" is supported, at offset " + std::to_string(i));
                push(TokenKind::Contains, length + 4);
            } else if (word == "nil") {
                push(TokenKind::Nil, length);
            } else {
                push(TokenKind::Identifier, length);
            }
        } else {
            return predicateError("unexpected \"" + std::string(rest.substr(0, 1)) + "\" at offset " + std::to_string(i));
        }
    }
    // The End sentinel lets peek() always return a token; its offset is the string's length.
    tokens.push_back({ TokenKind::End, "", format.size() });
    return tokens;
}

// Recursive descent parser: m_position only moves forward, and m_nextArgument counts the
// placeholders used so far.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::vector<Value> arguments)
        : m_tokens(std::move(tokens))
        , m_arguments(std::move(arguments))
    {
    }

    // Leftover tokens and unused arguments are both errors; "a == %@" given two arguments fails
    // with "2 arguments given for 1 placeholders".
    Result<std::shared_ptr<const Node>> parse()
    {
        auto root = parseOr();
        if (!root)
            return root;
        if (peek().kind != TokenKind::End)
            return unexpected("\"&&\", \"||\" or the end");
        if (m_nextArgument != m_arguments.size())
            return predicateError(std::to_string(m_arguments.size()) + " arguments given for " + std::to_string(m_nextArgument) + " placeholders");
        return root;
    }

private:
    // Never runs past the sentinel, because take() is called only after peek() has matched a token
    // kind other than End.
    const Token& peek() const { return m_tokens[m_position]; }
    const Token& take() { return m_tokens[m_position++]; }

    Error unexpected(const std::string& expected) const
    {
        const Token& token = peek();
        const std::string found = token.kind == TokenKind::End ? "the end" : "\"" + token.text + "\"";
        return predicateError("expected " + expected + " but found " + found + " at offset " + std::to_string(token.position));
    }

    // Left-associative: "a == %d && b == %d && c == %d" becomes And(And(a, b), c). An error from
    // any operand is returned unchanged.
    Result<std::shared_ptr<const Node>> parseBinary(Node::Kind kind, TokenKind separator, Result<std::shared_ptr<const Node>> (Parser::*operand)())
    {
        auto left = (this->*operand)();
        if (!left)
            return left;
        std::shared_ptr<const Node> node = *left;
        while (peek().kind == separator) {
            take();
            auto right = (this->*operand)();
            if (!right)
                return right;
            auto combined = std::make_shared<Node>();
            combined->kind = kind;
            combined->left = node;
            combined->right = *right;
            node = combined;
        }
        return node;
    }

    // parseOr takes its operands from parseAnd, so "x || y && z" parses as Or(x, And(y, z)).
    Result<std::shared_ptr<const Node>> parseOr() { return parseBinary(Node::Kind::Or, TokenKind::Or, &Parser::parseAnd); }
    Result<std::shared_ptr<const Node>> parseAnd() { return parseBinary(Node::Kind::And, TokenKind::And, &Parser::parsePrimary); }

    Result<std::shared_ptr<const Node>> parsePrimary()
    {
        // A parenthesis restarts at parseOr, so "(x || y) && z" keeps the Or together inside the
        // And.
        if (peek().kind == TokenKind::Open) {
            take();
            auto inner = parseOr();
            if (!inner)
                return inner;
            if (peek().kind != TokenKind::Close)
                return unexpected("\")\"");
            take();
            return inner;
        }
        return parseComparison();
    }

    Result<std::shared_ptr<const Node>> parseComparison()
    {
        auto node = std::make_shared<Node>();
        if (peek().kind != TokenKind::Identifier)
            return unexpected("a key path");
        node->keyPath.push_back(take().text);
        if (peek().kind == TokenKind::Dot) {
            take();
            if (peek().kind != TokenKind::Identifier)
                return unexpected("a key after \".\"");
            node->keyPath.push_back(take().text);
            // A third component is refused with its own message rather than the generic "expected"
            // error.
            if (peek().kind == TokenKind::Dot)
                return predicateError("key paths of more than one relationship hop are not supported, at offset " + std::to_string(peek().position));
        }
        switch (peek().kind) {
        case TokenKind::Equal:
            node->op = Operator::Equal;
            break;
        case TokenKind::NotEqual:
            node->op = Operator::NotEqual;
            break;
        case TokenKind::Contains:
            node->op = Operator::Contains;
            break;
        default:
            return unexpected("\"==\", \"!=\" or \"contains[cd]\"");
        }
        take();
        const Token& value = peek();
        // nil uses up no argument and leaves the argument default-constructed.
        if (value.kind == TokenKind::Nil) {
            if (node->op == Operator::Contains)
                return predicateError("\"contains[cd]\" needs a string argument, not nil, at offset " + std::to_string(value.position));
            take();
            return std::shared_ptr<const Node>(node);
        }
        if (value.kind != TokenKind::ObjectArgument && value.kind != TokenKind::IntegerArgument)
            return unexpected("\"%@\", \"%d\" or nil (literals are not supported)");
        take();
        if (m_nextArgument >= m_arguments.size())
            return predicateError("missing argument for the placeholder at offset " + std::to_string(value.position));
        Value argument = m_arguments[m_nextArgument++];
        // "%d" accepts Integer or Boolean values; "%@" accepts any single value, and whether it
        // suits the attribute is checked later by validate().
        if (value.kind == TokenKind::IntegerArgument && argument.type() != Value::Type::Integer && argument.type() != Value::Type::Boolean)
            return predicateError("\"%d\" at offset " + std::to_string(value.position) + " needs an integer argument");
        if (argument.type() == Value::Type::Array || argument.type() == Value::Type::Dictionary || argument.type() == Value::Type::Data)
            return predicateError("argument for the placeholder at offset " + std::to_string(value.position) + " is not a single value");
        // Date arguments are kept truncated to microseconds, so equality compares at that
        // precision.
        if (const Date* date = argument.asDate())
            argument = Value(detail::truncateToMicroseconds(*date));
        // The argument's type is checked here, but whether the attribute is a string waits for
        // validate().
        if (node->op == Operator::Contains) {
            if (!argument.asString())
                return predicateError("\"contains[cd]\" needs a string argument, at offset " + std::to_string(value.position));
            node->foldedArgument = foldForSearch(*argument.asString());
        }
        node->argument = std::move(argument);
        return std::shared_ptr<const Node>(node);
    }

    std::vector<Token> m_tokens;
    std::size_t m_position { 0 };
    std::vector<Value> m_arguments;
    std::size_t m_nextArgument { 0 };
};

// When resolution succeeds, either attribute or relationship is set; hop is set only for
// two-component paths.
struct ResolvedPath {
    const RelationshipDescription* hop { nullptr };
    const AttributeDescription* attribute { nullptr };
    // A to-one relationship named by itself, which is only compared with nil.
    const RelationshipDescription* relationship { nullptr };
};

// For two components, the first must be a to-one relationship, and the attribute is looked up on
// its destination. For one component, an attribute wins over a to-one relationship of the same
// name. A single to-many name falls through to the "has no attribute" error.
Result<ResolvedPath> resolve(const EntityDescription& entity, const std::vector<std::string>& keyPath)
{
    ResolvedPath path;
    const EntityDescription* target = &entity;
    if (keyPath.size() == 2) {
        path.hop = entity.relationship(keyPath[0]);
        if (!path.hop || path.hop->isToMany())
            return predicateError(entity.name() + " has no to-one relationship \"" + keyPath[0] + "\"");
        target = path.hop->destination;
    }
    path.attribute = target->attribute(keyPath.back());
    if (!path.attribute && keyPath.size() == 1) {
        path.relationship = entity.relationship(keyPath[0]);
        if (path.relationship && !path.relationship->isToMany())
            return path;
    }
    if (!path.attribute)
        return predicateError(target->name() + " has no attribute \"" + keyPath.back() + "\"");
    return path;
}

bool argumentFits(AttributeType type, const Value& argument)
{
    // nil fits every attribute type; numeric and Boolean attributes accept any argument for which
    // isNumber() holds.
    if (argument.isNone())
        return true;
    switch (type) {
    case AttributeType::String:
        return argument.asString();
    case AttributeType::Date:
        return argument.asDate();
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Double:
    case AttributeType::Boolean:
        return argument.isNumber();
    }
    return false;
}

// Recurses through And and Or, checking the left side first and stopping at the first error.
Status validateNode(const Node& node, const EntityDescription& entity)
{
    if (node.kind != Node::Kind::Comparison) {
        if (auto status = validateNode(*node.left, entity); !status)
            return status;
        return validateNode(*node.right, entity);
    }
    auto path = resolve(entity, node.keyPath);
    if (!path)
        return path.error();
    if (path->relationship) {
        if (node.op == Operator::Contains || !node.argument.isNone())
            return predicateError("the relationship \"" + path->relationship->name + "\" can only be compared with nil");
        return success();
    }
    const AttributeType type = path->attribute->type;
    if (node.op == Operator::Contains && type != AttributeType::String)
        return predicateError("\"contains[cd]\" needs a string attribute, and \"" + path->attribute->name + "\" is not one");
    if (!argumentFits(type, node.argument))
        return predicateError(std::string("the argument compared with \"") + path->attribute->name + "\" has the wrong type (" + typeName(node.argument.type()) + ")");
    return success();
}

bool evaluateNode(const Node& node, const ManagedObject& object)
{
    switch (node.kind) {
    case Node::Kind::And:
        // Short-circuits like C++, so the right side is not evaluated when the left side decides
        // the result.
        return evaluateNode(*node.left, object) && evaluateNode(*node.right, object);
    case Node::Kind::Or:
        return evaluateNode(*node.left, object) || evaluateNode(*node.right, object);
    case Node::Kind::Comparison:
        break;
    }
    // Uses the same order as resolve(): a single key that is not an attribute must be the to-one
    // relationship that validation allowed.
    if (node.keyPath.size() == 1 && !object.entity().attribute(node.keyPath[0])) {
        // validate() allowed a to-one relationship here only against nil.
        const bool isNil = object.toOne(node.keyPath[0]) == nullptr;
        return node.op == Operator::Equal ? isNil : !isNil;
    }
    const Value value = node.keyPath.size() == 1 ? object.valueForKey(node.keyPath[0]) : object.valueForKeyPath(node.keyPath[0] + "." + node.keyPath[1]);
    switch (node.op) {
    case Operator::Equal:
        return detail::valuesEqual(value, node.argument);
    case Operator::NotEqual:
        return !detail::valuesEqual(value, node.argument);
    case Operator::Contains:
        // A value that is not a string, such as nil, never contains anything, just as an empty
        // needle never matches.
        if (node.foldedArgument.empty() || !value.asString())
            return false;
        return foldForSearch(*value.asString()).find(node.foldedArgument) != std::string::npos;
    }
    return false;
}

// Every And and Or is wrapped in parentheses so the tree's nesting survives in SQL, and parameters
// are appended in the same left-to-right order as their "?" placeholders. Example: Or(a, And(b,
// c)) becomes "((t.a IS ?) OR ((t.b IS ?) AND (t.c IS ?)))" with three parameters.
void appendNodeSql(const Node& node, const EntityDescription& entity, std::string& sql, std::vector<Value>& parameters)
{
    if (node.kind != Node::Kind::Comparison) {
        sql += "(";
        appendNodeSql(*node.left, entity, sql, parameters);
        sql += node.kind == Node::Kind::And ? " AND " : " OR ";
        appendNodeSql(*node.right, entity, sql, parameters);
        sql += ")";
        return;
    }
    // validate() has run, so the path resolves.
    const ResolvedPath path = *resolve(entity, node.keyPath);
    if (path.relationship) {
        // The relationship's column holds the target's key and is NULL when there is no target, so
        // nil comparisons need no parameter.
        sql += "(t." + detail::quotedIdentifier(path.relationship->name) + (node.op == Operator::Equal ? " IS NULL)" : " IS NOT NULL)");
        return;
    }
    std::string column;
    if (path.hop) {
        // A correlated subquery reads the attribute from the destination row whose Z_PK equals
        // this row's to-one key; with no target row, the subquery yields NULL.
        column = "(SELECT d." + detail::quotedIdentifier(path.attribute->name) + " FROM " + detail::quotedIdentifier(path.hop->destination->name()) + " AS d WHERE d.Z_PK = t." + detail::quotedIdentifier(path.hop->name) + ")";
    } else {
        column = "t." + detail::quotedIdentifier(path.attribute->name);
    }
    switch (node.op) {
    case Operator::Equal:
        // IS treats NULL as a value, so "== nil" binds NULL and matches empty columns, and "!="
        // keeps rows whose column is NULL.
        sql += "(" + column + " IS ?)";
        parameters.push_back(node.argument);
        break;
    case Operator::NotEqual:
        sql += "(" + column + " IS NOT ?)";
        parameters.push_back(node.argument);
        break;
    case Operator::Contains:
        // An empty needle matches nothing, in memory as here.
        if (node.foldedArgument.empty()) {
            sql += "0";
            break;
        }
        // The column is folded in SQL by the function named kFoldSqlFunction, then searched with
        // instr for the argument already folded at parse time.
        sql += std::string("(instr(") + kFoldSqlFunction + "(" + column + "), ?) > 0)";
        parameters.push_back(Value(node.foldedArgument));
        break;
    }
}

// True as soon as any comparison has a two-component key path.
bool nodeFollowsRelationships(const Node& node)
{
    if (node.kind != Node::Kind::Comparison)
        return nodeFollowsRelationships(*node.left) || nodeFollowsRelationships(*node.right);
    return node.keyPath.size() > 1;
}

void collectKeyPathsThroughRelationships(const Node& node, std::vector<std::string>& paths)
{
    if (node.kind != Node::Kind::Comparison) {
        collectKeyPathsThroughRelationships(*node.left, paths);
        collectKeyPathsThroughRelationships(*node.right, paths);
        return;
    }
    if (node.keyPath.size() < 2)
        return;
    const std::string path = node.keyPath[0] + "." + node.keyPath[1];
    // Removes duplicates while keeping the order in which paths first appear.
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
}

// Arrays, dictionaries and data are refused at parse time, so "?" serves only for types outside
// these cases; dates are written as CAST of their seconds.
std::string describeArgument(const Value& value)
{
    switch (value.type()) {
    case Value::Type::None:
        return "nil";
    case Value::Type::String:
        return "\"" + *value.asString() + "\"";
    case Value::Type::Boolean:
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real:
        return std::to_string(value.doubleValue());
    case Value::Type::Date:
        return "CAST(" + std::to_string(detail::dateToSeconds(*value.asDate())) + ")";
    default:
        return "?";
    }
}

// Every And and Or is parenthesized: "a == %d && b == %d || c == nil" with arguments 1 and 2
// formats as "((a == 1 && b == 2) || c == nil)".
std::string formatNode(const Node& node)
{
    if (node.kind != Node::Kind::Comparison)
        return "(" + formatNode(*node.left) + (node.kind == Node::Kind::And ? " && " : " || ") + formatNode(*node.right) + ")";
    std::string path = node.keyPath[0];
    if (node.keyPath.size() > 1)
        path += "." + node.keyPath[1];
    const char* op = node.op == Operator::Equal ? " == " : (node.op == Operator::NotEqual ? " != " : " contains[cd] ");
    return path + op + describeArgument(node.argument);
}

} // namespace

Result<Predicate> Predicate::parse(std::string_view format, std::vector<Value> arguments)
{
    auto tokens = tokenize(format);
    if (!tokens)
        return tokens.error();
    Parser parser(std::move(*tokens), std::move(arguments));
    auto root = parser.parse();
    if (!root)
        return root.error();
    return Predicate(*root);
}

// Neither side is validated again here; the result shares both roots, so validating it checks both
// against one entity.
Predicate Predicate::conjunction(const Predicate& a, const Predicate& b)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::And;
    node->left = a.m_root;
    node->right = b.m_root;
    return Predicate(node);
}

Status Predicate::validate(const EntityDescription& entity) const { return validateNode(*m_root, entity); }
bool Predicate::evaluate(const ManagedObject& object) const { return evaluateNode(*m_root, object); }

void Predicate::appendSql(const EntityDescription& entity, std::string& sql, std::vector<Value>& parameters) const
{
    appendNodeSql(*m_root, entity, sql, parameters);
}

bool Predicate::followsRelationships() const { return nodeFollowsRelationships(*m_root); }

std::vector<std::string> Predicate::keyPathsThroughRelationships() const
{
    std::vector<std::string> paths;
    collectKeyPathsThroughRelationships(*m_root, paths);
    return paths;
}
std::string Predicate::format() const { return formatNode(*m_root); }

} // namespace platform
