/*
 * Sends log lines to stderr, or to a sink installed by ScopedLogCapture, and expands printf-like
 * placeholders by plain text substitution. One mutex guards the sink and serializes writes.
 * Capture guards nest, each restoring the sink it replaced.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex g_logMutex;
std::function<void(const std::string&)> g_sink;

} // namespace

void logLine(std::string_view line)
{
    std::lock_guard lock(g_logMutex);
    if (g_sink) {
        // The sink runs while the lock is held, so it must not call logLine itself.
        g_sink(std::string(line));
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

ScopedLogCapture::ScopedLogCapture(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(g_logMutex);
    m_previous = std::exchange(g_sink, std::move(sink));
}

ScopedLogCapture::~ScopedLogCapture()
{
    std::lock_guard lock(g_logMutex);
    g_sink = std::move(m_previous);
}

std::string formatPlaceholders(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A trailing % is copied as is, and so is a % before any other character.
        if (c == '%' && i + 1 < format.size()) {
            const char spec = format[i + 1];
            if (spec == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Each placeholder takes the next argument as text, whatever its letter; e.g. "%d of
            // %@" with {"3"} gives "3 of ", and arguments left over are ignored.
            if (spec == '@' || spec == 'd' || spec == 's') {
                if (next != arguments.end())
                    out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace platform
