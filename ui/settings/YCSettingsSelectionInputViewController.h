/*
 * Declares the pick-one list controller and the plain properties the opener fills in before
 * showing it: the strings to list, the starting index, an optional footer, the style and a weak
 * delegate. The table and both bar buttons are created by the controller itself and exposed
 * read-only.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/settings/YCSettingsSelectionInputDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// The pick-one list: one row per entry, a checkmark on the selected one. Pushed
// (modalViewStyle false) it reports each tap at once; presented (true) it reports the
// choice on Done and nothing on Cancel. The opener sets the properties before showing it.
class YCSettingsSelectionInputViewController : public YCAdsDisplayViewController,
                                               public platform::ui::TableViewDataSource,
                                               public platform::ui::TableViewDelegate {
public:
    // Must match the name the scene is registered under and instantiated with from the storyboard.
    static constexpr const char* kStoryboardIdentifier = "YCSettingsSelectionInputViewController";

    std::weak_ptr<YCSettingsSelectionInputDelegate> delegate() const { return m_delegate; }
    // Weak, so the list does not keep its opener alive; if the opener is gone when a choice is
    // made, nothing is reported.
    void setDelegate(std::weak_ptr<YCSettingsSelectionInputDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::string>& selections() const { return m_selections; }
    void setSelections(std::vector<std::string> selections) { m_selections = std::move(selections); }
    int selectedIndex() const { return m_selectedIndex; }
    // Not range-checked; an index outside the selections shows no checkmark.
    void setSelectedIndex(int index) { m_selectedIndex = index; }
    const std::optional<std::string>& footerText() const { return m_footerText; }
    void setFooterText(std::optional<std::string> text) { m_footerText = std::move(text); }
    bool modalViewStyle() const { return m_modalViewStyle; }
    // The bar buttons are chosen from this in viewDidLoad, so a later change does not swap them,
    // though it still changes when choices are reported.
    void setModalViewStyle(bool modal) { m_modalViewStyle = modal; }

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::BarButtonItem> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<platform::ui::BarButtonItem> doneButton() const { return m_doneButton; }

    void didTapOnDone();
    void didTapOnCancel();

    void loadView() override;
    void viewDidLoad() override;

    // One row per entry; an empty list shows no rows.
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return static_cast<int>(m_selections.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // A null footer text leaves the section without a footer.
    std::optional<std::string> titleForFooterInSection(platform::ui::TableView&, int) override { return m_footerText; }
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    std::weak_ptr<YCSettingsSelectionInputDelegate> m_delegate;
    std::vector<std::string> m_selections;
    // Starts on the first entry when the opener sets nothing.
    int m_selectedIndex { 0 };
    std::optional<std::string> m_footerText;
    bool m_modalViewStyle { false };
    std::shared_ptr<platform::ui::TableView> m_tableView;
    // Both buttons exist after viewDidLoad even in pushed style, where neither is shown.
    std::shared_ptr<platform::ui::BarButtonItem> m_cancelButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_doneButton;
};

} // namespace kinora
