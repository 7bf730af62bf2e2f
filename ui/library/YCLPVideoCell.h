#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace kinora {

// A downloaded video in a local playlist or a picker: its position number, thumbnail
// with duration, title and author.
class YCLPVideoCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kCellIdentifier = "PlayboxVideoCell";

    explicit YCLPVideoCell(std::string reuseIdentifier = kCellIdentifier);

    const std::shared_ptr<platform::ui::ImageView>& thumbnailView() const { return m_thumbnailView; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& authorLabel() const { return m_authorLabel; }
    const std::shared_ptr<platform::ui::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<platform::ui::Label>& noLabel() const { return m_noLabel; }

    void layoutContent() override;
    std::string accessibilityLabel() const override { return m_titleLabel->text(); }

    // The address of the picture the thumbnail shows.
    std::string& shownThumbnailURL() const { return m_shownThumbnailURL; }

private:
    mutable std::string m_shownThumbnailURL;
    std::shared_ptr<platform::ui::ImageView> m_thumbnailView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_authorLabel;
    std::shared_ptr<platform::ui::Label> m_durationLabel;
    std::shared_ptr<platform::ui::Label> m_noLabel;
};

} // namespace kinora
