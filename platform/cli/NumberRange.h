#pragma once

#include <CLI/CLI.hpp>

namespace platform::cli {

// Checks that an option's value is a whole number within [minimum, maximum], and says
// which of the two it is not ("must be a number from 1 to 5, not \"abc\"").
class NumberRange : public CLI::Validator {
public:
    NumberRange(long long minimum, long long maximum);
};

} // namespace platform::cli
