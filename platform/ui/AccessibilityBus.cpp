/*
 * Decides whether to start the accessibility bridge by checking sources in a fixed order: the
 * program's own environment switch, then NO_AT_BRIDGE, then an explicit AT_SPI_BUS_ADDRESS, and
 * finally the session bus. On the session bus, the accessibility bus's status properties are read
 * only after its name is known to have an owner.
 */
#include "platform/ui/AccessibilityBus.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <cstring>

namespace platform::ui {

namespace {

// Reads one boolean of org.a11y.Status. A failed call counts as false, and the error is freed
// either way.
bool accessibilityBusProperty(sd_bus* bus, const char* property)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int value = 0;
    const int r = sd_bus_get_property_trivial(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", property, &error, 'b', &value);
    sd_bus_error_free(&error);
    return r >= 0 && value;
}

} // namespace

bool AccessibilityBus::isWanted()
{
    // Any non-empty value other than "0" forces it on, so "yes" or "2" count as on.
    if (const char* forced = std::getenv("KINORA_ACCESSIBILITY"); forced && *forced)
        return std::strcmp(forced, "0") != 0;
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0)
        return false;
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address)
        return true;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    // Whether the bus's launcher runs: a property read would start it.
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", "org.a11y.Bus");
    // If the call fails, owned stays 0 and the answer is no without any property read.
    if (r >= 0)
        sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    const bool wanted = owned && (accessibilityBusProperty(bus, "IsEnabled") || accessibilityBusProperty(bus, "ScreenReaderEnabled"));
    sd_bus_flush_close_unref(bus);
    return wanted;
}

} // namespace platform::ui
