#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"

#include <memory>

namespace kinora {

// A grid cell with a detail button and, while its grid is editing, a delete button in
// its top-left corner.
class YZCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    explicit YZCollectionViewCell(platform::ui::Rect frame = {});

    std::shared_ptr<platform::ui::Button> detailButton() const { return m_detailButton; }
    std::shared_ptr<platform::ui::Button> deleteButton() const { return m_deleteButton; }
    bool editing() const { return m_editing; }
    virtual void setEditing(bool);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Button> m_detailButton;
    std::shared_ptr<platform::ui::Button> m_deleteButton;
    bool m_editing { false };
};

} // namespace kinora
