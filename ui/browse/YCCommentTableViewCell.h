#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace kinora {

// A comment: its author in red, how long ago at the right, and the text wrapped below.
class YCCommentTableViewCell : public platform::ui::TableViewCell {
public:
    explicit YCCommentTableViewCell(std::string reuseIdentifier);

    // The row height a comment needs in a list this wide: its text in the 14-point system
    // font wrapped to width - 20 (at most 10000 high), plus 45.
    static double preferredheightForComment(const platform::gdata::Entry&, double width);

    std::shared_ptr<platform::ui::Label> authorLabel() const { return m_authorLabel; }
    std::shared_ptr<platform::ui::Label> timeLabel() const { return m_timeLabel; }
    std::shared_ptr<platform::ui::Label> commentLabel() const { return m_commentLabel; }
    std::string accessibilityLabel() const override { return m_commentLabel->text(); }

protected:
    void layoutContent() override;

private:
    std::shared_ptr<platform::ui::Label> m_authorLabel;
    std::shared_ptr<platform::ui::Label> m_timeLabel;
    std::shared_ptr<platform::ui::Label> m_commentLabel;
};

} // namespace kinora
