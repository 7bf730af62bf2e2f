#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kinora {

// The views of a cached video's cell, the same in the table and the grid: thumbnail with
// its duration, title, author, and by state the size, the progress or the failure.
class YCCacheCellProtocol {
public:
    YCCacheCellProtocol();
    virtual ~YCCacheCellProtocol() = default;

    // The address of the picture the thumbnail shows.
    std::string& shownThumbnailURL() const { return m_shownThumbnailURL; }

    const std::shared_ptr<platform::ui::ImageView>& thumbnailView() const { return m_thumbnailView; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& authorLabel() const { return m_authorLabel; }
    const std::shared_ptr<platform::ui::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<platform::ui::Label>& sizeLabel() const { return m_sizeLabel; }
    const std::shared_ptr<platform::ui::Label>& failureLabel() const { return m_failureLabel; }
    const std::shared_ptr<platform::ui::Label>& progressLabel() const { return m_progressLabel; }
    const std::shared_ptr<platform::ui::ProgressView>& progressBar() const { return m_progressBar; }

protected:
    void addPartsTo(platform::ui::View& content) const;
    void layoutParts(platform::ui::Size content, platform::ui::Size thumbnail) const;

private:
    mutable std::string m_shownThumbnailURL;
    std::shared_ptr<platform::ui::ImageView> m_thumbnailView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Label> m_authorLabel;
    std::shared_ptr<platform::ui::Label> m_durationLabel;
    std::shared_ptr<platform::ui::Label> m_sizeLabel;
    std::shared_ptr<platform::ui::Label> m_failureLabel;
    std::shared_ptr<platform::ui::Label> m_progressLabel;
    std::shared_ptr<platform::ui::ProgressView> m_progressBar;
};

} // namespace kinora
