#pragma once

#include "platform/ui/TableView.h"

#include <memory>

namespace kinora {

// The grouped table of the settings pages with its prototype cells: "DetailCell" and
// "PickerCell" (title and detail) and "SwitchCell" (title and switch).
class YCSettingsTableStyle {
public:
    static std::shared_ptr<platform::ui::TableView> makeTable(platform::ui::Rect frame);
};

} // namespace kinora
