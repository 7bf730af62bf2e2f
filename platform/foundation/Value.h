#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Value;

using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;
using Date = std::chrono::system_clock::time_point;

// A property-list value: the types a preferences store, a property-list file or a
// notification's userInfo can hold. Copyable; arrays and dictionaries nest by value.
class Value {
public:
    enum class Type { None, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(bool b) : m_storage(b) {}
    Value(int i) : m_storage(std::int64_t { i }) {}
    Value(std::int64_t i) : m_storage(i) {}
    Value(double d) : m_storage(d) {}
    Value(const char* s) : m_storage(std::string(s)) {}
    Value(std::string s) : m_storage(std::move(s)) {}
    Value(Data d) : m_storage(std::move(d)) {}
    Value(Date d) : m_storage(d) {}
    Value(Array a) : m_storage(std::move(a)) {}
    Value(Dictionary d) : m_storage(std::move(d)) {}

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isNumber() const { return type() == Type::Boolean || type() == Type::Integer || type() == Type::Real; }

    // Number readings in the manner of NSNumber: any number converts, a string is parsed
    // leniently ("YES", "true", "3"), anything else reads as false / 0.
    bool boolValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;

    const std::string* asString() const { return std::get_if<std::string>(&m_storage); }
    const Data* asData() const { return std::get_if<Data>(&m_storage); }
    const Date* asDate() const { return std::get_if<Date>(&m_storage); }
    const Array* asArray() const { return std::get_if<Array>(&m_storage); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_storage); }
    Array* asArray() { return std::get_if<Array>(&m_storage); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_storage); }

    std::string stringValue() const; // the string, or empty for any other type

    // Dictionary member or None.
    const Value& operator[](const std::string& key) const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary> m_storage;
};

const char* typeName(Value::Type);

} // namespace platform
