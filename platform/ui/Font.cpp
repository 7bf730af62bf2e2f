#include "platform/ui/Font.h"

#include "platform/foundation/StringUtilities.h"

#include <algorithm>
#include <cctype>

namespace platform::ui {

namespace {

bool contains(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

} // namespace

std::string Font::family() const
{
    const std::string name = asciiLowercased(m_name);
    // Times New Roman and Helvetica are metric-compatible with the Liberation faces, so
    // text measures the same as on the device the layouts were designed for.
    if (contains(name, "times") || contains(name, "georgia") || (contains(name, "serif") && !contains(name, "sans")))
        return "Liberation Serif";
    if (contains(name, "courier") || contains(name, "mono"))
        return "Liberation Mono";
    return "Liberation Sans";
}

bool Font::isBold() const
{
    const std::string name = asciiLowercased(m_name);
    return contains(name, "bold") || contains(name, "medium") || contains(name, "heavy");
}

bool Font::isItalic() const
{
    const std::string name = asciiLowercased(m_name);
    return contains(name, "italic") || contains(name, "oblique");
}

std::string Font::pangoDescription() const
{
    std::string description = family();
    if (isBold())
        description += " Bold";
    if (isItalic())
        description += " Italic";
    // Sizes are absolute in user units ("px"), so the device scale alone decides pixels.
    description += " " + std::to_string(static_cast<int>(m_pointSize * 100) / 100.0) + "px";
    return description;
}

} // namespace platform::ui
