/*
 * Builds the load-more footer: a button spanning the width with a spinner over its right end, both
 * added at first layout. setLoading switches between a usable button and a disabled one with the
 * spinner running. The rich style adds a background image and a light disabled title.
 */
#include "ui/browse/YCVideoTableViewFooter.h"

#include "core/Localized.h"
#include "platform/ui/Image.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCVideoTableViewFooter::YCVideoTableViewFooter(Rect frame, bool rich)
    : View(frame)
    , m_rich(rich)
    , m_loadMoreButton(std::make_shared<Button>())
    , m_spinner(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray))
{
    setClipsToBounds(true);
    setAccessibilityIdentifier("LoadMoreFooter");
    m_loadMoreButton->setAccessibilityIdentifier("LoadMoreButton");
    m_loadMoreButton->setTitle(localized("Load_More"));
    m_loadMoreButton->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
    m_loadMoreButton->setTitleColor(YCPalette::darkTextColor());
    m_loadMoreButton->setTitleColor(rich ? YCPalette::lightTextColor() : Color::lightGrey(), ControlStateDisabled);
    // Rich footers use the same background image for the normal, highlighted and disabled states.
    if (rich)
        for (unsigned state : { ControlStateNormal, ControlStateHighlighted, ControlStateDisabled })
            m_loadMoreButton->setBackgroundImage(Image::imageNamed("table_cell_bg.png"), state);
    // The spinner hides itself whenever it is stopped, so it shows only while loading.
    m_spinner->setHidesWhenStopped(true);
}

void YCVideoTableViewFooter::setLoading(bool loading)
{
    m_loadMoreButton->setEnabled(!loading);
    if (loading)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
}

void YCVideoTableViewFooter::layoutSubviews()
{
    // A view cannot take subviews while it is being made; they join at the first layout.
    if (!m_loadMoreButton->superview()) {
        addSubview(m_loadMoreButton);
        addSubview(m_spinner);
    }
    const Rect b = bounds();
    // The button's height is fixed at 84 whatever the footer's height; the clipping set in the
    // constructor cuts it in a shorter footer.
    m_loadMoreButton->setFrame({ 5, 0, b.width() - 10, 84 });
    const Size s = m_spinner->frame().size;
    // The spinner keeps its own size and sits 20 points from the right edge, centred vertically.
    m_spinner->setFrame({ b.width() - s.width - 20, (b.height() - s.height) / 2, s.width, s.height });
}

} // namespace kinora
