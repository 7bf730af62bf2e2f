#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace kinora {

// The account's first row: the signed-in user's avatar, name and three counts (videos,
// video views, subscribers) in equal columns; without a profile, the loading text while
// one is on its way, else the login-required text.
class KNAccountProfileCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "KNAccountProfileCell";
    static constexpr double kHeight = 164;

    KNAccountProfileCell();

    // Fills the cell from a profile, or from the sign-in state when there is none.
    void setProfile(const std::shared_ptr<const platform::gdata::Entry>& profile, bool signedIn);
    // The name a profile shows: "first last" when either is set, else the user name.
    static std::string displayName(const platform::gdata::Entry& profile);

    std::shared_ptr<platform::ui::ImageView> thumbnailView() const { return m_thumbnailView; }
    std::shared_ptr<platform::ui::Label> userNameLabel() const { return m_userNameLabel; }
    std::shared_ptr<platform::ui::Label> videoCountNameLabel() const { return m_videoCountNameLabel; }
    std::shared_ptr<platform::ui::Label> videoCountValueLabel() const { return m_videoCountValueLabel; }
    std::shared_ptr<platform::ui::Label> subscriberNameLabel() const { return m_subscriberNameLabel; }
    std::shared_ptr<platform::ui::Label> subscriberValueLabel() const { return m_subscriberValueLabel; }
    std::shared_ptr<platform::ui::Label> videoWatchesNameLabel() const { return m_videoWatchesNameLabel; }
    std::shared_ptr<platform::ui::Label> videoWatchesValueLabel() const { return m_videoWatchesValueLabel; }
    std::shared_ptr<platform::ui::Label> loadingLabel() const { return m_loadingLabel; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> loadingSpinner() const { return m_loadingSpinner; }
    std::shared_ptr<platform::ui::Label> loginRequiredLabel() const { return m_loginRequiredLabel; }
    std::shared_ptr<platform::ui::View> divider1() const { return m_divider1; }
    std::shared_ptr<platform::ui::View> divider2() const { return m_divider2; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> addLabel(double fontSize, bool bold);
    void showStatistics(bool shown);

    std::shared_ptr<platform::ui::ImageView> m_thumbnailView;
    std::shared_ptr<platform::ui::Label> m_userNameLabel;
    std::shared_ptr<platform::ui::Label> m_videoCountNameLabel;
    std::shared_ptr<platform::ui::Label> m_videoCountValueLabel;
    std::shared_ptr<platform::ui::Label> m_subscriberNameLabel;
    std::shared_ptr<platform::ui::Label> m_subscriberValueLabel;
    std::shared_ptr<platform::ui::Label> m_videoWatchesNameLabel;
    std::shared_ptr<platform::ui::Label> m_videoWatchesValueLabel;
    std::shared_ptr<platform::ui::Label> m_loadingLabel;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_loadingSpinner;
    std::shared_ptr<platform::ui::Label> m_loginRequiredLabel;
    std::shared_ptr<platform::ui::View> m_divider1;
    std::shared_ptr<platform::ui::View> m_divider2;
};

} // namespace kinora
