#pragma once

#include "ui/browse/YCBaseListViewController.h"

#include <memory>

namespace kinora {

// Puts the list of the kind the window's width calls for (a table at phone widths, a grid
// at tablet widths) in place of the host's child list, keeping its entries and the row in
// sight. Returns the list now shown (the same one when it already fits).
std::shared_ptr<YCBaseListViewController> adaptListToWindow(platform::ui::ViewController& host, const std::shared_ptr<YCBaseListViewController>& list,
    platform::ui::View& into);

} // namespace kinora
