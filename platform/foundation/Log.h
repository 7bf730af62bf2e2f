#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes one line to standard error (the platform's NSLog). Tests may capture lines.
void logLine(std::string_view line);

// Replaces the sink for the life of the returned guard (tests capture log lines).
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(std::function<void(const std::string&)> sink);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

private:
    std::function<void(const std::string&)> m_previous;
};

// Fills the "%@", "%d" and "%s" placeholders of a platform-style format (log lines,
// localized texts) with the arguments in order, all as text; "%%" is a percent sign and a
// placeholder without an argument is left out.
std::string formatPlaceholders(std::string_view format, std::initializer_list<std::string_view> arguments);

} // namespace platform
