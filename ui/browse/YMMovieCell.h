/*
 * Declares the movie grid cell, with its fixed size constants and accessors for its poster and
 * title views.
 */
#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace kinora {

// A movie poster with its title below.
class YMMovieCell : public platform::ui::CollectionViewCell {
public:
    static constexpr double kWidth = 140;
    static constexpr double kHeight = 230;

    explicit YMMovieCell(platform::ui::Rect frame = {});
    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_titleLabel; }
    void layoutSubviews() override;
    // Accessibility reads the title label's current text, so the cell's label follows whatever
    // title is set on it.
    std::string accessibilityLabel() const override { return m_titleLabel->text(); }

private:
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
};

} // namespace kinora
