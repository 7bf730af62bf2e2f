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

// Fills "%@" (and "%d", "%s") placeholders in order, as the spec's log formats are written.
std::string formatPlaceholders(std::string_view format, std::initializer_list<std::string_view> arguments);

} // namespace platform
