#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// A list of choices rising from the bottom of the screen (a phone) or pointing at the
// view or bar button it came from (a tablet). Buttons are numbered in the order shown:
// the destructive button, the other buttons, then the cancel button.
class ActionSheet : public Dialog {
public:
    // Where a sheet was shown from; the test driver reads it.
    enum class Origin { None, View, TabBar, Toolbar, BarButtonItem, Rect };

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
        std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ActionSheet() : ActionSheet("", {}, "", "") {}

    Kind kind() const override { return Kind::ActionSheet; }

    std::weak_ptr<ActionSheetDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }
    int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveButtonIndex = index; }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle style) { m_style = style; }

    void showInView(const std::shared_ptr<View>&);
    void showFromTabBar(const std::shared_ptr<View>& tabBar);
    void showFromToolbar(const std::shared_ptr<View>& toolbar);
    void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool animated);
    void showFromRect(Rect, const std::shared_ptr<View>& inView, bool animated);

    Origin origin() const { return m_origin; }
    std::shared_ptr<View> originView() const { return m_originView.lock(); }
    std::shared_ptr<BarButtonItem> originBarButtonItem() const { return m_originItem.lock(); }
    Rect originRect() const { return m_originRect; }

    // The system's cancel (a tap outside on a tablet): actionSheetCancel, then dismissal
    // with the cancel button's index.
    void cancel();

    std::shared_ptr<View> makeOverlay(Rect screen) override;

protected:
    void notifyClicked(int) override;
    void notifyWillDismiss(int) override;
    void notifyDidDismiss(int) override;
    void notifyWillPresent() override;
    void notifyDidPresent() override;

private:
    void showFrom(Origin);

    std::weak_ptr<ActionSheetDelegate> m_delegate;
    int m_destructiveButtonIndex { -1 };
    ActionSheetStyle m_style { ActionSheetStyle::Automatic };
    Origin m_origin { Origin::None };
    std::weak_ptr<View> m_originView;
    std::weak_ptr<BarButtonItem> m_originItem;
    Rect m_originRect;
};

} // namespace platform::ui
