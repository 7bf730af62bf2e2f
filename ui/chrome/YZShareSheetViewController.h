#pragma once

#include "platform/foundation/ProcessLauncher.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/chrome/YZShareActivity.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// The share sheet: the message and the link, and a row per way to share them on the
// desktop (copy the link, e-mail, the browser, the social sites' share pages). Choosing
// one does it and closes the sheet; "Cancel" only closes it. Helpers are started through
// the launcher, with their arguments as they are. Main thread only.
class YZShareSheetViewController : public platform::ui::ViewController {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kWidth = 320;

    YZShareSheetViewController(std::string message, std::string link, std::shared_ptr<platform::ProcessLauncher>);

    const std::string& message() const { return m_message; }
    const std::string& link() const { return m_link; }
    const std::vector<YZShareActivity>& activities() const { return m_activities; }

    // Carries out the activity, then closes the sheet.
    void perform(const YZShareActivity&);
    // The argv an activity starts (nothing for copying the link).
    std::vector<std::string> commandFor(const YZShareActivity&) const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void close();

    const std::string m_message;
    const std::string m_link;
    const std::shared_ptr<platform::ProcessLauncher> m_launcher;
    const std::vector<YZShareActivity> m_activities;
    std::shared_ptr<platform::ui::Label> m_messageLabel;
    std::shared_ptr<platform::ui::Label> m_linkLabel;
    std::vector<std::shared_ptr<platform::ui::Button>> m_buttons;
    std::vector<std::shared_ptr<platform::ui::View>> m_separators;
    std::shared_ptr<platform::ui::Button> m_cancelButton;
};

} // namespace kinora
