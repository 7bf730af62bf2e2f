#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class BarButtonItem;
class View;

// What alerts and action sheets share: a title, buttons by index, a tag that tells
// dialogs of one delegate apart, and showing and dismissing through the presenter.
// While shown, a dialog is kept alive by the presenter. Main thread only.
class Dialog : public std::enable_shared_from_this<Dialog> {
public:
    enum class Kind { Alert, ActionSheet };

    virtual ~Dialog() = default;
    virtual Kind kind() const = 0;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Appends a button; returns its index.
    int addButtonWithTitle(std::string);
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // The title of a button, or "" for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    // The index of the first button with the title, or -1.
    int indexOfButtonWithTitle(const std::string&) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index) { m_cancelButtonIndex = index; }
    int firstOtherButtonIndex() const { return m_firstOtherButtonIndex; }

    bool visible() const { return m_visible; }
    bool isVisible() const { return m_visible; }

    // A person chose a button: the delegate hears clicked, then will and did dismiss.
    // Out-of-range indexes are ignored.
    void clickButtonAtIndex(int index);
    // Dismisses from code: the delegate hears will and did dismiss, but no click.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Whether a person can choose the button now.
    virtual bool buttonEnabled(int) const { return true; }

    // The view drawn over the screen while shown (dimming, box, buttons).
    virtual std::shared_ptr<View> makeOverlay(Rect screen) = 0;

protected:
    Dialog() = default;
    // Hands the dialog to the presenter.
    void present();
    virtual void notifyClicked(int) {}
    virtual void notifyWillDismiss(int) {}
    virtual void notifyDidDismiss(int) {}
    virtual void notifyWillPresent() {}
    virtual void notifyDidPresent() {}

    std::vector<std::string> m_buttons;
    int m_cancelButtonIndex { -1 };
    int m_firstOtherButtonIndex { -1 };

private:
    std::string m_title;
    int m_tag { 0 };
    bool m_visible { false };
};

} // namespace platform::ui
