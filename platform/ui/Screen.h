#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace platform::ui {

enum class UserInterfaceIdiom { Phone, Pad };

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscapeLeft = 1 << 3,
    InterfaceOrientationMaskLandscapeRight = 1 << 4,
    InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

inline unsigned maskForOrientation(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }
inline bool isLandscape(InterfaceOrientation o) { return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight; }

// The device the process runs as, chosen once at start (--device phone|tablet): its
// idiom, its screen's size in points (portrait) and scale, and the current orientation.
class Screen {
public:
    static Screen& mainScreen();
    // Phone: 320 x 568 points at scale 2. Tablet: 768 x 1024 points at scale 1.
    static void configure(UserInterfaceIdiom);
    // Parses "phone" or "tablet"; false for anything else.
    static bool configureByName(const std::string&);

    UserInterfaceIdiom idiom() const { return m_idiom; }
    double scale() const { return m_scale; }
    // The bounds in the current orientation.
    Rect bounds() const;
    Size portraitSize() const { return m_portraitSize; }
    InterfaceOrientation orientation() const { return m_orientation; }
    void setOrientation(InterfaceOrientation o) { m_orientation = o; }
    // A desktop window is resized freely: its size in points becomes the screen's
    // bounds in the current orientation, and its pixels per point the scale.
    void setBoundsSize(Size);
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1; }

private:
    UserInterfaceIdiom m_idiom { UserInterfaceIdiom::Phone };
    Size m_portraitSize { 320, 568 };
    double m_scale { 2 };
    InterfaceOrientation m_orientation { InterfaceOrientation::Portrait };
};

// The idiom of the configured device, as screens ask for it.
inline UserInterfaceIdiom userInterfaceIdiom() { return Screen::mainScreen().idiom(); }
inline bool isPad() { return userInterfaceIdiom() == UserInterfaceIdiom::Pad; }

} // namespace platform::ui
