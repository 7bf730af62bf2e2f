/*
 * Runs the general settings table: a language row that presents the picker supplied by the
 * application hooks, and two switch rows for auto-load and history. A switch change finds its row
 * through the cell holding the switch, then writes to the preferences or to the history service. A
 * locale-changed notification, observed through a weak reference, retitles and reloads the page
 * and shows a restart alert; the alert's second button ends the application through the terminate
 * hook.
 */
#include "ui/settings/YCSettingsGeneralViewController.h"

#include "cache/StoreServices.h"
#include "cache/YCCoreDataHistoryService.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "core/YCLanguageTable.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Switch.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsCellSection.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

namespace {

// The history service's switch; the stored value when the store is not open.
bool generalHistoryEnabled()
{
    if (const auto& history = StoreServices::shared().history)
        return history->enabled();
    return Preferences::boolForKey(keys::kHistoryEnabled);
}

} // namespace

YCSettingsGeneralViewController::YCSettingsGeneralViewController() { setTitle(localized("General")); }

void YCSettingsGeneralViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    // The table fills the container that the base loadView has just built.
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    container()->addSubview(m_tableView);
}

void YCSettingsGeneralViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::static_pointer_cast<YCSettingsGeneralViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
    std::weak_ptr<YCSettingsGeneralViewController> weak = self;
    // The handler holds only a weak pointer, so a notification that arrives after the page is gone
    // does nothing.
    m_localeObserver = platform::NotificationCenter::defaultCenter().addObserver(YCAppDelegateLocaleChangedNotification, [weak](const platform::Notification&) {
        if (auto page = weak.lock())
            page->onLocaleChanged();
    });
}

std::shared_ptr<TableViewCell> YCSettingsGeneralViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (path.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier("DetailCell");
        cell->textLabel()->setText(localized("Language"));
        const auto& hooks = YCApplicationHooks::shared();
        // Without a current-language hook the detail stays empty; the hook's name is passed
        // through localized.
        cell->detailTextLabel()->setText(hooks.currentLanguageName ? localized(hooks.currentLanguageName()) : std::string());
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // Sections 1 and 2 are switch rows: section 1 is auto-load and any other section is history.
    auto cell = std::static_pointer_cast<YCSettingSwitchCell>(table.dequeueReusableCellWithIdentifier("SwitchCell"));
    cell->textLabel()->setText(localized(path.section == 1 ? "Auto_Load_More" : "Enable_History"));
    cell->switchControl()->setOn(path.section == 1 ? Preferences::boolForKey(keys::kAutoLoadMore) : generalHistoryEnabled());
    // Old actions are dropped before this page's target is added, so a reused cell fires once per
    // change.
    cell->switchControl()->removeAllActions();
    cell->switchControl()->addTarget(std::static_pointer_cast<YCSettingsGeneralViewController>(shared_from_this()),
        &YCSettingsGeneralViewController::didCellSwitchChange, ControlEventValueChanged);
    return cell;
}

std::optional<std::string> YCSettingsGeneralViewController::titleForFooterInSection(TableView&, int section)
{
    if (section == 1)
        return localized("Auto_Load_More_Detail");
    if (section == 2)
        return localized("Enable_History_Detail");
    return std::nullopt;
}

std::optional<IndexPath> YCSettingsGeneralViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Only the language row can be selected.
    if (path.section != 0)
        return std::nullopt;
    return path;
}

void YCSettingsGeneralViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // A strong reference keeps the page alive through the presentation.
    const auto keep = shared_from_this();
    // Every tapped row is deselected at once, before the check on its section.
    table.deselectRowAtIndexPath(path, true);
    if (path.section != 0)
        return;
    const auto& hooks = YCApplicationHooks::shared();
    // With no hook, or a hook that returns null, the tap has no effect.
    auto picker = hooks.localeSelectionViewController ? hooks.localeSelectionViewController() : nullptr;
    if (!picker)
        return;
    // The picker is wrapped in a navigation controller and presented as a form sheet.
    auto navigation = std::make_shared<YCNavigationController>(picker);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

void YCSettingsGeneralViewController::didCellSwitchChange(Control& sender)
{
    const auto section = sectionOfControlInTable(sender, *m_tableView);
    const bool on = static_cast<Switch&>(sender).isOn();
    if (section == 1) {
        // The list screens' own preference (they read it when they scroll).
        Preferences::setBool(on, keys::kAutoLoadMore);
    } else if (section == 2) {
        // Without an open store the change is only logged.
        if (const auto& history = StoreServices::shared().history)
            history->setEnabled(on);
        else
            platform::logLine("The watch history cannot be switched: the store is not open");
    }
}

void YCSettingsGeneralViewController::onLocaleChanged()
{
    setTitle(localized("General"));
    m_tableView->reloadData();
    // The product name fills the placeholders in both the title and the message.
    const std::string product = ProductSwitches::productName;
    auto alert = std::make_shared<AlertView>(platform::formatPlaceholders(localized("Language_Changed_Require_Restart"), { product }),
        platform::formatPlaceholders(localized("Language_Changed_Require_Restart_Detail"), { product }),
        std::static_pointer_cast<AlertViewDelegate>(std::static_pointer_cast<YCSettingsGeneralViewController>(shared_from_this())), localized("Later"),
        std::vector<std::string> { localized("OK") });
    // The tag lets clickedButtonAtIndex ignore every other alert.
    alert->setTag(kRestartAlertTag);
    alert->show();
}

void YCSettingsGeneralViewController::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    if (alert.tag() != kRestartAlertTag || buttonIndex != 1)
        return;
    // With no terminate hook, OK does nothing.
    if (const auto& terminate = YCApplicationHooks::shared().terminate)
        terminate();
}

} // namespace kinora
