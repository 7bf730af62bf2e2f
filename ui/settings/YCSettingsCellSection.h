#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <optional>

namespace kinora {

// The section of the row whose cell holds a control (a switch in a settings row).
inline std::optional<int> sectionOfControlInTable(const platform::ui::View& control, const platform::ui::TableView& table)
{
    for (auto view = control.superview(); view; view = view->superview())
        if (auto cell = std::dynamic_pointer_cast<platform::ui::TableViewCell>(view)) {
            if (auto path = table.indexPathForCell(*cell))
                return path->section;
            return std::nullopt;
        }
    return std::nullopt;
}

} // namespace kinora
