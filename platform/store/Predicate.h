#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EntityDescription;
class ManagedObject;

// A filter for fetch requests and live lists, written as a format string:
//
//   "state != %d"                      "folder.name == %@"
//   "state == %d && folder.name == %@" "title contains[cd] %@ || author contains[cd] %@"
//
// Comparisons are "==", "!=" and "contains[cd]" (substring, ignoring case and
// diacritics) between a key path on the left (an attribute, or one to-one hop and an
// attribute) and a "%@", "%d" or nil on the right (a to-one relationship by itself, as in
// "folder == nil", only with nil); they combine with "&&", "||" and
// parentheses ("&&" binds tighter). Anything else is refused when parsing, and a key
// path the entity does not have is refused when the predicate is used. Immutable.
class Predicate {
public:
    static Result<Predicate> parse(std::string_view format, std::vector<Value> arguments = {});
    // Both must hold.
    static Predicate conjunction(const Predicate&, const Predicate&);

    // Checks key paths and argument types against an entity.
    Status validate(const EntityDescription&) const;
    // Whether an object matches; the object's entity must have passed validate().
    bool evaluate(const ManagedObject&) const;
    // Appends a WHERE condition over the entity's table aliased "t"; arguments go to
    // parameters in the order of their "?" placeholders.
    void appendSql(const EntityDescription&, std::string& sql, std::vector<Value>& parameters) const;
    // Whether any key path leaves the entity.
    bool followsRelationships() const;
    // The key paths that go through a to-one relationship ("folder.name"), each once.
    std::vector<std::string> keyPathsThroughRelationships() const;
    // The predicate written back in its canonical form.
    std::string format() const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> root) : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};

} // namespace platform
