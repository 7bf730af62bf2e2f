#include "ui/settings/YCSettingSwitchCell.h"

namespace kinora {

using namespace platform::ui;

YCSettingSwitchCell::YCSettingSwitchCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
    , m_switchControl(std::make_shared<Switch>())
{
    setAccessoryView(m_switchControl);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void YCSettingSwitchCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // The actions belong to the row the cell showed; the page adds its own again.
    m_switchControl->removeAllActions();
}

} // namespace kinora
