#pragma once

#include "platform/ui/NumberBadgeView.h"

namespace kinora {

// The count of a folder's unfinished downloads: a flat light grey badge, hidden at 0.
class YCFolderNumberBadge : public platform::ui::NumberBadgeView {
public:
    explicit YCFolderNumberBadge(platform::ui::Rect frame = {});
};

} // namespace kinora
