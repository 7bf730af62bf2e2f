#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::auth {

// application/x-www-form-urlencoded text of the pairs, in order; every character but
// ASCII letters, digits and "-._~" is percent-encoded.
std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace platform::auth
