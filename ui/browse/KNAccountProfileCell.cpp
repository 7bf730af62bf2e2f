/*
 * A table cell that shows the signed-in profile. The constructor builds every subview once and
 * ends with setProfile(nullptr, false), so a new cell starts in the signed-out state. setProfile
 * then switches which group is visible: the statistics group (name, three counts, two dividers),
 * the loading label with its spinner, or the login-required label. layoutSubviews places every
 * subview from the content view's bounds on each pass, hidden ones included, so a change of state
 * only needs setNeedsLayout.
 */
#include "ui/browse/KNAccountProfileCell.h"

#include "core/Localized.h"
#include "platform/ui/Image.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

namespace {

// Avatar side and margin drive the whole layout. Text starts at 12 * 2 + 80 = 104 points from the
// left, and the statistics row starts 104 points from the top.
constexpr double kProfileAvatarSize = 80;
constexpr double kProfileMargin = 12;

} // namespace

KNAccountProfileCell::KNAccountProfileCell()
    : TableViewCell(kReuseIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setAccessibilityIdentifier("AccountProfile");
    // Frame (12, 12, 80, 80): the avatar's top-left corner, inset by the margin.
    m_thumbnailView = std::make_shared<ImageView>(Rect { kProfileMargin, kProfileMargin, kProfileAvatarSize, kProfileAvatarSize });
    m_thumbnailView->setAccessibilityIdentifier("AccountAvatar");
    contentView()->addSubview(m_thumbnailView);
    // The avatar shows through the default thumbnail's shape.
    m_thumbnailView->layer().setMask(Image::imageNamed("account_thumbnail_defaul"), m_thumbnailView->bounds());
    // Clipping keeps the loaded image inside the masked square.
    m_thumbnailView->setClipsToBounds(true);

    // Value labels are bold; name labels are plain and get no accessibility identifier.
    m_userNameLabel = addLabel(18, true);
    m_userNameLabel->setAccessibilityIdentifier("AccountUserName");
    m_videoCountValueLabel = addLabel(16, true);
    m_videoCountValueLabel->setAccessibilityIdentifier("AccountVideoCount");
    m_videoWatchesValueLabel = addLabel(16, true);
    m_videoWatchesValueLabel->setAccessibilityIdentifier("AccountVideoViews");
    m_subscriberValueLabel = addLabel(16, true);
    m_subscriberValueLabel->setAccessibilityIdentifier("AccountSubscribers");
    m_videoCountNameLabel = addLabel(12, false);
    m_videoWatchesNameLabel = addLabel(12, false);
    m_subscriberNameLabel = addLabel(12, false);
    // All six pointers share one type, so the braced list deduces without naming it.
    for (const auto& label : { m_videoCountValueLabel, m_videoWatchesValueLabel, m_subscriberValueLabel, m_videoCountNameLabel, m_videoWatchesNameLabel, m_subscriberNameLabel })
        label->setTextAlignment(TextAlignment::Center);
    m_videoCountNameLabel->setText(localized("Videos"));
    m_subscriberNameLabel->setText(localized("Number_of_Subscribers"));
    m_videoWatchesNameLabel->setText(localized("Video_Views"));

    m_loadingLabel = addLabel(15, false);
    m_loadingLabel->setAccessibilityIdentifier("AccountLoading");
    m_loadingLabel->setText(localized("Loading_user_profiles"));
    m_loadingSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    m_loadingSpinner->setHidesWhenStopped(true);
    contentView()->addSubview(m_loadingSpinner);
    m_loginRequiredLabel = addLabel(15, false);
    m_loginRequiredLabel->setAccessibilityIdentifier("AccountLoginRequired");
    // Zero lines lets the text wrap inside the 80-point-tall frame that layout gives it.
    m_loginRequiredLabel->setNumberOfLines(0);
    m_loginRequiredLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_loginRequiredLabel->setText(localized("Login_Required_Profile"));

    m_divider1 = std::make_shared<View>();
    m_divider2 = std::make_shared<View>();
    for (const auto& divider : { m_divider1, m_divider2 }) {
        divider->setBackgroundColor(YCPalette::seperatorColor());
        contentView()->addSubview(divider);
    }
    // Starts signed out and without a profile until a caller supplies the real state.
    setProfile(nullptr, false);
}

// Styles the label and adds it to the content view, so callers only keep the pointer.
std::shared_ptr<Label> KNAccountProfileCell::addLabel(double fontSize, bool bold)
{
    auto label = std::make_shared<Label>();
    label->setFont(bold ? Font::boldSystemFontOfSize(fontSize) : Font::systemFontOfSize(fontSize));
    label->setTextColor(YCPalette::darkTextColor());
    label->setBackgroundColor(Color::clear());
    contentView()->addSubview(label);
    return label;
}

// With a first name "A" and an empty last name, the result is "A " with a trailing space. Only
// when both are empty does the user name show.
std::string KNAccountProfileCell::displayName(const platform::gdata::Entry& profile)
{
    if (!profile.firstName().empty() || !profile.lastName().empty())
        return profile.firstName() + " " + profile.lastName();
    return profile.username();
}

void KNAccountProfileCell::showStatistics(bool shown)
{
    // The element type is spelled out because the list mixes Label and View pointers, which would
    // not deduce to one type.
    for (const auto& view : std::initializer_list<std::shared_ptr<View>> { m_userNameLabel, m_videoCountNameLabel, m_videoCountValueLabel, m_subscriberNameLabel,
             m_subscriberValueLabel, m_videoWatchesNameLabel, m_videoWatchesValueLabel, m_divider1, m_divider2 })
        view->setHidden(!shown);
}

void KNAccountProfileCell::setProfile(const std::shared_ptr<const platform::gdata::Entry>& profile, bool signedIn)
{
    if (profile) {
        m_userNameLabel->setText(displayName(*profile));
        m_videoCountValueLabel->setText(YCFeedStringGenerator::uploadCountOfUser(*profile));
        m_subscriberValueLabel->setText(YCStringUtil::formatByDecimalStyle(profile->subscriberCount()));
        m_videoWatchesValueLabel->setText(YCStringUtil::formatByDecimalStyle(profile->totalUploadViews()));
        YZAsyncImageLoadQueue::loadImageView(m_thumbnailView, profile->thumbnailURL(), nullptr);
        showStatistics(true);
        m_loadingSpinner->stopAnimating();
        m_loadingLabel->setHidden(true);
        m_loginRequiredLabel->setHidden(true);
    } else {
        // The avatar load is given an empty address in place of a profile's.
        YZAsyncImageLoadQueue::loadImageView(m_thumbnailView, "", nullptr);
        showStatistics(false);
        // Signed in without a profile means one is loading: the label and spinner show. Signed
        // out, only the login-required text shows.
        m_loadingLabel->setHidden(!signedIn);
        if (signedIn)
            m_loadingSpinner->startAnimating();
        else
            m_loadingSpinner->stopAnimating();
        m_loginRequiredLabel->setHidden(signedIn);
    }
    // Visibility changed above, so the layout is marked for the next pass.
    setNeedsLayout();
}

void KNAccountProfileCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double textLeft = kProfileMargin * 2 + kProfileAvatarSize;
    // Clamped at zero for narrow cells. At a width of 320 the text area is 320 - 104 - 12 = 204
    // points wide.
    const double textWidth = std::max(0.0, b.width() - textLeft - kProfileMargin);
    m_userNameLabel->setFrame({ textLeft, kProfileMargin, textWidth, 26 });
    // Centered on the avatar's middle height, 12 + 40 = 52. The 22-point loading label starts 28
    // points further right, at y = 41, so it is centered on the same line.
    m_loadingSpinner->setCenter({ textLeft + 10, kProfileMargin + kProfileAvatarSize / 2 });
    m_loadingLabel->setFrame({ textLeft + 28, kProfileMargin + kProfileAvatarSize / 2 - 11, std::max(0.0, textWidth - 28), 22 });
    // The login text covers the text area beside the avatar, as tall as the avatar.
    m_loginRequiredLabel->setFrame({ textLeft, kProfileMargin, textWidth, kProfileAvatarSize });

    // Three equal columns under the avatar: videos, video views, subscribers.
    const double column = b.width() / 3;
    // 104 points: the avatar's bottom plus one more margin.
    const double top = kProfileMargin * 2 + kProfileAvatarSize;
    const std::shared_ptr<Label> values[] = { m_videoCountValueLabel, m_videoWatchesValueLabel, m_subscriberValueLabel };
    const std::shared_ptr<Label> names[] = { m_videoCountNameLabel, m_videoWatchesNameLabel, m_subscriberNameLabel };
    for (int i = 0; i < 3; ++i) {
        // At a width of 320 each column is about 106.7 points. Values sit at y = 104 and names at
        // y = 126.
        values[i]->setFrame({ i * column, top, column, 22 });
        names[i]->setFrame({ i * column, top + 22, column, 18 });
    }
    // One-point dividers sit on the two column boundaries, inset 4 points from the top of the row.
    m_divider1->setFrame({ column, top + 4, 1, 36 });
    m_divider2->setFrame({ 2 * column, top + 4, 1, 36 });
}

} // namespace kinora
