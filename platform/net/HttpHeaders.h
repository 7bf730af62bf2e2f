#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// Header fields in the order they were added or received. Names compare without regard
// to case, as HTTP requires; a name may occur more than once.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : m_fields(fields) {}

    // Replaces every field of that name by one.
    void set(std::string_view name, std::string value);
    // Adds a field, keeping others of the same name.
    void add(std::string name, std::string value);
    void remove(std::string_view name);

    // The first field of that name.
    std::optional<std::string> get(std::string_view name) const;
    // The first field of that name, or empty.
    std::string value(std::string_view name) const;
    bool contains(std::string_view name) const { return get(name).has_value(); }

    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }
    void clear() { m_fields.clear(); }

    static bool namesEqual(std::string_view, std::string_view);

private:
    std::vector<Field> m_fields;
};

} // namespace platform::net
