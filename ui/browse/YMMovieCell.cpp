/*
 * Builds a movie grid cell from a poster image view and a two-line, bold, centered title label.
 * Layout fixes the title in a strip under the poster.
 */
#include "ui/browse/YMMovieCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YMMovieCell::YMMovieCell(Rect frame)
    : CollectionViewCell(frame)
    , m_imageView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
{
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    // Aspect-fill can draw past the frame, so clipping keeps the poster inside its area.
    m_imageView->setClipsToBounds(true);
    m_imageView->setBackgroundColor(Color::white(0.85));
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(12));
    m_titleLabel->setTextColor(YCPalette::darkTextColor());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setUserInteractionEnabled(false);
    m_titleLabel->setAccessibilityIdentifier("MovieTitle");
    m_titleLabel->setClipsToBounds(true);
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_titleLabel);
}

void YMMovieCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // The poster fills all but the bottom 36 points and the label takes the bottom 34, leaving a
    // 2-point gap; in a 230-point cell the poster is 194 tall and the label starts at y 196.
    m_imageView->setFrame({ 0, 0, b.width(), b.height() - 36 });
    m_titleLabel->setFrame({ 0, b.height() - 34, b.width(), 34 });
}

} // namespace kinora
