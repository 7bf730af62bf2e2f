#pragma once

#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace kinora {

// A settings row with a title and a switch at its right ("SwitchCell").
class YCSettingSwitchCell : public platform::ui::TableViewCell {
public:
    explicit YCSettingSwitchCell(const std::string& reuseIdentifier = "SwitchCell");

    std::shared_ptr<platform::ui::Switch> switchControl() const { return m_switchControl; }
    void prepareForReuse() override;

private:
    std::shared_ptr<platform::ui::Switch> m_switchControl;
};

} // namespace kinora
