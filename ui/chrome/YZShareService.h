#pragma once

#include "platform/foundation/ProcessLauncher.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui/chrome/YZShareSheetViewController.h"

#include <memory>
#include <string>

namespace kinora {

// Shares a message and a link through our share sheet: in a popover at the button on a
// tablet (a second tap on the button closes it), modally from viewController on a phone.
// Holds its screen weakly. Main thread only.
class YZShareService {
public:
    // initWithViewController:. The launcher starts the desktop helpers (tests record).
    explicit YZShareService(std::weak_ptr<platform::ui::ViewController> viewController,
        std::shared_ptr<platform::ProcessLauncher> launcher = platform::ProcessLauncher::system());

    // The title is accepted and not shown.
    void shareLink(const std::string& link, const std::string& message, const std::shared_ptr<platform::ui::View>& button,
        const std::shared_ptr<platform::ui::View>& inView, const std::string& dialogTitle);
    void shareLink(const std::string& link, const std::string& message, const std::shared_ptr<platform::ui::BarButtonItem>& barButton,
        const std::string& dialogTitle);

    // The sheet with the message, then the link.
    std::shared_ptr<YZShareSheetViewController> setupActivityViewControllerWithMessage(const std::string& message, const std::string& link) const;

    std::shared_ptr<platform::ui::ViewController> viewController() const { return m_viewController.lock(); }
    // The sheet shown in a popover on a tablet, kept while it may be visible.
    std::shared_ptr<YZShareSheetViewController> popoverViewController() const { return m_popoverViewController; }
    bool isPopoverVisible() const;

private:
    // Dismisses a visible popover (true), so a second tap closes the sheet.
    bool dismissVisiblePopover();
    void present(const std::shared_ptr<YZShareSheetViewController>&);

    std::weak_ptr<platform::ui::ViewController> m_viewController;
    const std::shared_ptr<platform::ProcessLauncher> m_launcher;
    std::shared_ptr<YZShareSheetViewController> m_popoverViewController;
};

} // namespace kinora
