#pragma once

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

namespace kinora {

// The composer's only row: a text view filling the cell.
class KNCommentEditCell : public platform::ui::TableViewCell {
public:
    explicit KNCommentEditCell(std::string reuseIdentifier);

    std::shared_ptr<platform::ui::TextView> textView() const { return m_textView; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::TextView> m_textView;
};

} // namespace kinora
