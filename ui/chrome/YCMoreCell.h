#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/chrome/YCMoreButton.h"

#include <memory>

namespace kinora {

// A row of the "More" grid ("MoreCell"): one page's button on the left and the next
// one's on the right, each half the width with a divider between them; a lone button
// takes the whole width and the divider hides. The page owns the buttons; the row only
// shows them. No selection highlight.
class YCMoreCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MoreCell";

    explicit YCMoreCell(const std::string& reuseIdentifier = kReuseIdentifier);

    void setButtons(std::shared_ptr<YCMoreButton> left, std::shared_ptr<YCMoreButton> right);
    const std::shared_ptr<YCMoreButton>& leftButton() const { return m_left; }
    const std::shared_ptr<YCMoreButton>& rightButton() const { return m_right; }
    bool dividerHidden() const { return m_divider->isHidden(); }

    void prepareForReuse() override;
    void layoutContent() override;

private:
    std::shared_ptr<YCMoreButton> m_left;
    std::shared_ptr<YCMoreButton> m_right;
    std::shared_ptr<platform::ui::View> m_divider;
};

} // namespace kinora
