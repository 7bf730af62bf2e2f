#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class TextField;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal message with buttons and, by style, one or two text fields. Create with
// std::make_shared, configure, then show(); the presenter keeps it alive until a button
// dismisses it. The delegate is held weakly.
class AlertView : public Dialog {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
        std::vector<std::string> otherButtonTitles = {});
    AlertView() : AlertView("", "", {}, "") {}

    Kind kind() const override { return Kind::Alert; }

    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    std::weak_ptr<AlertViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle);
    // The text fields of the style: index 0 (login or plain or secure), 1 (password).
    // nullptr for an index the style does not have.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    void show();

    bool buttonEnabled(int) const override;
    std::shared_ptr<View> makeOverlay(Rect screen) override;

protected:
    void notifyClicked(int) override;
    void notifyWillDismiss(int) override;
    void notifyDidDismiss(int) override;
    void notifyWillPresent() override;
    void notifyDidPresent() override;

private:
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    AlertViewStyle m_style { AlertViewStyle::Default };
    std::vector<std::shared_ptr<TextField>> m_textFields;
};

} // namespace platform::ui
