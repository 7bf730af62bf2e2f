#pragma once

#include "platform/mpris/MprisService.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kinora::testing {

using namespace std::chrono_literals;

// A private session bus for one test: dbus-daemon started here, stopped at the end.
class PrivateBus {
public:
    PrivateBus()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // The daemon prints its address once it listens; wait for it a bounded time.
        std::string line;
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit) {
            pollfd fd { out[0], POLLIN, 0 };
            if (::poll(&fd, 1, 200) <= 0)
                continue;
            char buffer[256];
            const auto n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, std::size_t(n));
        }
        ::close(out[0]);
        if (const auto end = line.find('\n'); end != std::string::npos)
            m_address = line.substr(0, end);
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& address() const { return m_address; }

private:
    pid_t m_pid { -1 };
    std::string m_address;
};

// A client connection of the test, as a desktop's media applet would hold one.
class MprisClient {
public:
    explicit MprisClient(const std::string& address)
    {
        if (sd_bus_new(&m_bus) >= 0 && sd_bus_set_address(m_bus, address.c_str()) >= 0 && sd_bus_set_bus_client(m_bus, 1) >= 0)
            m_ok = sd_bus_start(m_bus) >= 0;
    }
    ~MprisClient() { sd_bus_flush_close_unref(m_bus); }
    bool ok() const { return m_ok; }
    sd_bus* bus() const { return m_bus; }

    // Calls a method without arguments; returns the error name, empty on success.
    std::string call(const std::string& destination, const char* interface, const char* method)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(m_bus, destination.c_str(), platform::mpris::MprisService::kObjectPath, interface, method, &error, nullptr, "");
        std::string name = r < 0 ? (error.name ? error.name : "failed") : "";
        sd_bus_error_free(&error);
        return name;
    }

private:
    sd_bus* m_bus { nullptr };
    bool m_ok { false };
};

// A string property of the player interface of `destination`; empty when it cannot be read.
inline std::string mprisPlayerProperty(MprisClient& client, const std::string& destination, const char* name)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string value;
    if (sd_bus_get_property(client.bus(), destination.c_str(), platform::mpris::MprisService::kObjectPath, "org.mpris.MediaPlayer2.Player", name, &error, &reply, "s") >= 0) {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "s", &text) >= 0)
            value = text;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return value;
}

} // namespace kinora::testing
