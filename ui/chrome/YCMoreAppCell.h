#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>

namespace kinora {

// A row of the maker's other applications ("MoreAppCell"): icon, name, description in
// the dark golden colour and, at the right, the purchase button whose label shows the
// price or "OPEN" (dark grey, white while the button is held). Tapping the button runs
// the purchase handler with the row.
class YCMoreAppCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MoreAppCell";
    static constexpr double kRowHeight = 80;

    explicit YCMoreAppCell(const std::string& reuseIdentifier = kReuseIdentifier);

    const std::shared_ptr<platform::ui::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::ui::Button>& purchaseButton() const { return m_purchaseButton; }
    // The price label, highlighted exactly while the purchase button is.
    std::shared_ptr<platform::ui::Label> priceLabel() const { return m_purchaseButton->titleLabel(); }
    void setPriceText(const std::string&);
    void setPurchaseHandler(std::function<void(YCMoreAppCell&)> handler) { m_purchaseHandler = std::move(handler); }

    void prepareForReuse() override;
    void layoutContent() override;

private:
    std::shared_ptr<platform::ui::ImageView> m_iconView;
    std::shared_ptr<platform::ui::Label> m_nameLabel;
    std::shared_ptr<platform::ui::Label> m_descriptionLabel;
    std::shared_ptr<platform::ui::Button> m_purchaseButton;
    std::function<void(YCMoreAppCell&)> m_purchaseHandler;
};

} // namespace kinora
