#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kinora {

// The views of a watched video's cell, the same in the table and the grid.
class YCHistoryCellProtocol {
public:
    YCHistoryCellProtocol();
    virtual ~YCHistoryCellProtocol() = default;

    // The address of the picture the thumbnail shows.
    std::string& shownThumbnailURL() const { return m_shownThumbnailURL; }

    const std::shared_ptr<platform::ui::ImageView>& thumbnailView() const { return m_thumbnailView; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& authorLabel() const { return m_authorLabel; }
    const std::shared_ptr<platform::ui::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<platform::ui::Label>& lastViewLabel() const { return m_lastViewLabel; }
    const std::shared_ptr<platform::ui::Label>& cacheLabel() const { return m_cacheLabel; }
    const std::shared_ptr<platform::ui::Button>& cacheButton() const { return m_cacheButton; }

protected:
    void addPartsTo(platform::ui::View& content) const;
    // Lays the parts out in a content area of that size with the thumbnail this big.
    void layoutParts(platform::ui::Size content, platform::ui::Size thumbnail) const;

private:
    mutable std::string m_shownThumbnailURL;
    std::shared_ptr<platform::ui::ImageView> m_thumbnailView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_authorLabel;
    std::shared_ptr<platform::ui::Label> m_durationLabel;
    std::shared_ptr<platform::ui::Label> m_lastViewLabel;
    std::shared_ptr<platform::ui::Label> m_cacheLabel;
    std::shared_ptr<platform::ui::Button> m_cacheButton;
};

} // namespace kinora
