/*
 * Holds the single process-wide screen. configure sets idiom, portrait size and scale together and
 * puts the orientation back to portrait. bounds and setBoundsSize swap width and height whenever
 * the orientation is landscape.
 */
#include "platform/ui/Screen.h"

namespace platform::ui {

Screen& Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

void Screen::configure(UserInterfaceIdiom idiom)
{
    Screen& s = mainScreen();
    s.m_idiom = idiom;
    s.m_orientation = InterfaceOrientation::Portrait;
    if (idiom == UserInterfaceIdiom::Pad) {
        s.m_portraitSize = { 768, 1024 };
        s.m_scale = 1;
    } else {
        s.m_portraitSize = { 320, 568 };
        s.m_scale = 2;
    }
}

bool Screen::configureByName(const std::string& name)
{
    if (name == "phone")
        configure(UserInterfaceIdiom::Phone);
    else if (name == "tablet")
        configure(UserInterfaceIdiom::Pad);
    else
        return false;
    return true;
}

void Screen::setBoundsSize(Size size)
{
    // Stored as portrait, so in landscape a 568 x 320 window is kept as 320 x 568.
    m_portraitSize = isLandscape(m_orientation) ? Size { size.height, size.width } : size;
}

Rect Screen::bounds() const
{
    if (isLandscape(m_orientation))
        return { 0, 0, m_portraitSize.height, m_portraitSize.width };
    return { 0, 0, m_portraitSize.width, m_portraitSize.height };
}

} // namespace platform::ui
