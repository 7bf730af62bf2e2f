#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// A row of a channel, playlist or activity: a thumbnail at the left and lines of text
// beside it, each label clipped to its place whatever the remote text holds.
class YCEntryRowCell : public platform::ui::TableViewCell {
public:
    YCEntryRowCell(std::string reuseIdentifier, int lineCount);

    std::shared_ptr<platform::ui::ImageView> thumbnail() const { return m_thumbnail; }
    // The text lines, top first: the first is bold and may wrap to two lines.
    const std::vector<std::shared_ptr<platform::ui::Label>>& lines() const { return m_lines; }
    // A small badge on the thumbnail's bottom-right corner.
    std::shared_ptr<platform::ui::Label> badge() const { return m_badge; }
    std::string accessibilityLabel() const override { return m_lines.front()->text(); }
    // The row a table cell or a grid item shows, or null.
    static YCEntryRowCell* of(platform::ui::View& cell);

protected:
    void layoutContent() override;

private:
    std::shared_ptr<platform::ui::ImageView> m_thumbnail;
    std::vector<std::shared_ptr<platform::ui::Label>> m_lines;
    std::shared_ptr<platform::ui::Label> m_badge;
};

} // namespace kinora
