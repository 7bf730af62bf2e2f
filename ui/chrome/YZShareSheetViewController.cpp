/*
 * Shows the message, the link and a button row for each desktop share activity, with Cancel on a
 * phone only. The constructor fixes the activity list and the preferred size. loadView builds
 * separators and buttons in the order of m_activities, so button i belongs to activity i, and
 * viewDidLayoutSubviews places them. A tapped row calls perform, which either copies the link or
 * starts a command through the launcher, and then closes the sheet through its presenter.
 */
#include "ui/chrome/YZShareSheetViewController.h"

#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

namespace {

constexpr double kMargin = 12;
constexpr double kHeaderHeight = 76;
constexpr double kIconSize = 28;

} // namespace

YZShareSheetViewController::YZShareSheetViewController(std::string message, std::string link, std::shared_ptr<platform::ProcessLauncher> launcher)
    : m_message(std::move(message))
    , m_link(std::move(link))
    , m_launcher(std::move(launcher))
    , m_activities(YZShareActivity::desktopActivities())
{
    // One row per activity, plus one for Cancel on a phone. With six activities on a phone this
    // gives 76 + 7 × 44 + 12 = 396 points high and 320 wide.
    const double rows = double(m_activities.size()) + (isPad() ? 0 : 1);
    setPreferredContentSize({ kWidth, kHeaderHeight + rows * kRowHeight + kMargin });
}

std::vector<std::string> YZShareSheetViewController::commandFor(const YZShareActivity& activity) const
{
    switch (activity.kind) {
    case YZShareActivity::Kind::CopyLink:
        return {};
    case YZShareActivity::Kind::Mail:
        // The subject is the message; the body is the message, a blank line, then the link.
        return { "xdg-email", "--subject", m_message, "--body", m_message + "\n\n" + m_link };
    case YZShareActivity::Kind::Browser:
        return { "xdg-open", m_link };
    case YZShareActivity::Kind::SharePage:
        return { "xdg-open", activity.sharePageURL(m_message, m_link) };
    }
    // Reached only for a value outside the enum, which gives an empty argv.
    return {};
}

void YZShareSheetViewController::perform(const YZShareActivity& activity)
{
    // Copying sets both the URL and the plain string, so pasting into a target that takes either
    // gives the link.
    if (activity.kind == YZShareActivity::Kind::CopyLink) {
        auto& pasteboard = Pasteboard::generalPasteboard();
        pasteboard.setURL(m_link);
        pasteboard.setString(m_link);
    } else if (auto started = m_launcher->launch(commandFor(activity)); !started) {
        platform::logLine("Sharing failed: " + started.error().localizedDescription());
    }
    close();
}

void YZShareSheetViewController::close()
{
    // Does nothing when the sheet is not presented.
    if (auto presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

void YZShareSheetViewController::loadView()
{
    // The root starts at preferredContentSize, and its autoresizing lets it follow the popover or
    // the full-screen container.
    auto root = std::make_shared<View>(Rect { {}, preferredContentSize() });
    root->setBackgroundColor(YCPalette::whiteColor());
    root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    if (isPad()) {
        // A popover floats over the screen: an edge and a shadow set it apart.
        root->layer().setCornerRadius(6);
        root->layer().setBorderWidth(1);
        root->layer().setBorderColor(YCPalette::seperatorColor());
        root->layer().setShadowOpacity(0.35);
        root->layer().setShadowRadius(8);
        root->layer().setShadowOffset({ 0, 3 });
    }

    m_messageLabel = std::make_shared<Label>();
    m_messageLabel->setAccessibilityIdentifier("share.message");
    m_messageLabel->setText(m_message);
    m_messageLabel->setFont(Font("HelveticaNeue-Medium", 15));
    m_messageLabel->setTextColor(YCPalette::darkTextColor());
    // The message wraps to two lines and then truncates at its end. The link truncates in the
    // middle, so its start and end stay visible.
    m_messageLabel->setNumberOfLines(2);
    m_messageLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    root->addSubview(m_messageLabel);

    m_linkLabel = std::make_shared<Label>();
    m_linkLabel->setAccessibilityIdentifier("share.link");
    m_linkLabel->setText(m_link);
    m_linkLabel->setFont(Font("HelveticaNeue", 13));
    m_linkLabel->setTextColor(YCPalette::redColor());
    m_linkLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    root->addSubview(m_linkLabel);

    // Needs ownership by a shared_ptr. The actions capture a weak pointer because a strong one
    // would make the controller own itself through its view's buttons.
    std::weak_ptr<YZShareSheetViewController> weakSelf = std::static_pointer_cast<YZShareSheetViewController>(shared_from_this());
    for (std::size_t i = 0; i < m_activities.size(); ++i) {
        const auto& activity = m_activities[i];
        auto separator = std::make_shared<View>();
        separator->setBackgroundColor(YCPalette::seperatorColor());
        root->addSubview(separator);
        m_separators.push_back(separator);

        auto button = std::make_shared<Button>();
        button->setAccessibilityIdentifier(activity.identifier);
        button->setTitle(activity.title);
        button->setTitleColor(YCPalette::darkTextColor());
        button->setTitleColor(YCPalette::redColor(), ControlStateHighlighted);
        button->titleLabel()->setFont(Font("HelveticaNeue-Medium", 15));
        button->setImage(Image::imageNamed(activity.imageName));
        button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({ 0, kMargin, 0, kMargin });
        // Shifts the title right of the icon without narrowing it (insets move the label).
        button->setTitleEdgeInsets({ 0, kMargin, 0, -kMargin });
        // Captures the index, not a reference to the activity; m_activities is const, so the index
        // stays valid.
        button->addAction([weakSelf, i](Control&) {
            if (auto self = weakSelf.lock())
                self->perform(self->m_activities[i]);
        }, ControlEventTouchUpInside);
        root->addSubview(button);
        m_buttons.push_back(button);
    }

    // A popover closes with a tap beside it or on the share button again; a modal sheet
    // needs a way out.
    if (!isPad()) {
        // Cancel exists only on a phone; the constructor's height and viewDidLayoutSubviews both
        // account for it.
        m_cancelButton = std::make_shared<Button>();
        m_cancelButton->setAccessibilityIdentifier("share.cancel");
        // The title is localized when the view loads.
        m_cancelButton->setTitle(platform::LanguageSwitcher::shared().localizedString("Cancel"));
        m_cancelButton->setTitleColor(YCPalette::whiteColor());
        m_cancelButton->setBackgroundColor(YCPalette::redColor());
        m_cancelButton->titleLabel()->setFont(Font("HelveticaNeue-Medium", 16));
        m_cancelButton->layer().setCornerRadius(6);
        m_cancelButton->addAction([weakSelf](Control&) {
            if (auto self = weakSelf.lock())
                self->close();
        }, ControlEventTouchUpInside);
        root->addSubview(m_cancelButton);
    }
    setView(root);
}

void YZShareSheetViewController::viewDidLayoutSubviews()
{
    const Rect bounds = view()->bounds();
    // The labels and Cancel are inset by kMargin on each side; separators and rows span the full
    // width.
    const double width = bounds.width() - 2 * kMargin;
    // On a phone the sheet fills the screen below the status area; its rows sit at the
    // bottom, within reach of a thumb, as a system share sheet's do.
    const double rowsHeight = kHeaderHeight + double(m_buttons.size()) * kRowHeight + (m_cancelButton ? kRowHeight + kMargin : 0);
    double y = isPad() ? 0 : std::max(20.0, bounds.height() - rowsHeight - kMargin);
    m_messageLabel->setFrame({ kMargin, y + kMargin, width, 40 });
    // The link sits 42 points below the message's top, just under its 40-point frame.
    m_linkLabel->setFrame({ kMargin, y + kMargin + 42, width, 18 });
    y += kHeaderHeight;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // Each separator is one device pixel high: 1/scale points, so 0.5 on a 2x screen.
        m_separators[i]->setFrame({ 0, y, bounds.width(), 1 / Screen::mainScreen().scale() });
        m_buttons[i]->setFrame({ 0, y, bounds.width(), kRowHeight });
        // Icons of any size are scaled to fit the row's image view, keeping their aspect ratio.
        if (auto image = m_buttons[i]->imageView())
            image->setContentMode(ContentMode::ScaleAspectFit);
        y += kRowHeight;
    }
    if (m_cancelButton)
        m_cancelButton->setFrame({ kMargin, y + kMargin / 2, width, kRowHeight - 4 });
}

} // namespace kinora
