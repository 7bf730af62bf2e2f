#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/library/YCFolderNumberBadge.h"

#include <memory>
#include <string>

namespace kinora {

// The views of a folder's cell, the same in the table and the grid: the first video's
// thumbnail, the name, the number of videos and the badge of unfinished downloads.
class YCFolderCellProtocol {
public:
    YCFolderCellProtocol();
    virtual ~YCFolderCellProtocol() = default;

    // The address of the picture the thumbnail shows.
    std::string& shownThumbnailURL() const { return m_shownThumbnailURL; }

    const std::shared_ptr<platform::ui::ImageView>& folderImageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Label>& countLabel() const { return m_countLabel; }
    const std::shared_ptr<YCFolderNumberBadge>& downloadBadge() const { return m_downloadBadge; }

protected:
    void addPartsTo(platform::ui::View& content) const;
    void layoutParts(platform::ui::Size content, platform::ui::Size thumbnail) const;

private:
    mutable std::string m_shownThumbnailURL;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_nameLabel;
    std::shared_ptr<platform::ui::Label> m_countLabel;
    std::shared_ptr<YCFolderNumberBadge> m_downloadBadge;
};

} // namespace kinora
