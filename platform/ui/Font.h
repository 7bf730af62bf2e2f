#pragma once

#include <string>

namespace platform::ui {

// A font by the name the screens use ("Helvetica", "TimesNewRomanPSMT", ...) and a size
// in points. Names map to the installed metric-compatible faces when drawn.
class Font {
public:
    Font() = default;
    Font(std::string name, double pointSize) : m_name(std::move(name)), m_pointSize(pointSize) {}

    static Font fontWithName(std::string name, double size) { return Font(std::move(name), size); }
    static Font systemFontOfSize(double size) { return Font("Helvetica", size); }
    static Font boldSystemFontOfSize(double size) { return Font("Helvetica-Bold", size); }

    const std::string& fontName() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    Font fontWithSize(double size) const { return Font(m_name, size); }

    // The Pango font description for this font ("Liberation Sans Bold 17px"-like).
    std::string pangoDescription() const;
    // The family the name maps to, e.g. "Liberation Serif".
    std::string family() const;
    bool isBold() const;
    bool isItalic() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string m_name { "Helvetica" };
    double m_pointSize { 17 };
};

} // namespace platform::ui
