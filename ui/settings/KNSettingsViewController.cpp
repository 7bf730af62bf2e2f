/*
 * Runs the root settings screen, a grouped table. Each leading section holds one row that pushes a
 * settings page from the phone storyboard, and a support section holds two rows: the support page
 * and the bug report. Cells come from two factories registered in loadView. The section count
 * depends on whether offline features are on.
 */
#include "ui/settings/KNSettingsViewController.h"

#include "core/Localized.h"
#include "core/OfflineFeatures.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "core/YCApplication.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/chrome/YCPalette.h"
#include "ui/settings/KNBugReportMail.h"
#include "ui/settings/YCSettingsScenes.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

namespace {

// The scene each leading row pushes, by section.
constexpr const char* kSettingsRootScenes[] = { "YCSettingsGeneralViewController", "KNSettingsPlaybackViewController",
    "YCSettingsLocalPlaybackViewController", "KNSettingsCacheViewController" };

std::shared_ptr<TableViewCell> makeSettingsRootCell(const std::string& id, TableViewCellStyle style)
{
    auto cell = std::make_shared<TableViewCell>(style, id);
    cell->textLabel()->setFont(Font("HelveticaNeue-Medium", 15));
    cell->textLabel()->setTextColor(YCPalette::darkTextColor());
    cell->setBackgroundColor(YCPalette::groupedCellBackgroundColor());
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    return cell;
}

} // namespace

KNSettingsViewController::KNSettingsViewController() { setTitle(localized("Settings")); }

// Reads the HD preference directly, with no state kept in the screen.
bool KNSettingsViewController::hdMode() { return Preferences::boolForKey(keys::kHDMode); }

void KNSettingsViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    // Page rows use the Value1 style with a detail label, and support rows a centred Default
    // style. cellForRowAtIndexPath relies on these registrations and never creates cells itself.
    m_tableView->registerClass([](const std::string& id) { return makeSettingsRootCell(id, TableViewCellStyle::Value1); }, "KNSettingRightDetailCell");
    m_tableView->registerClass([](const std::string& id) {
        auto cell = makeSettingsRootCell(id, TableViewCellStyle::Default);
        cell->textLabel()->setTextAlignment(TextAlignment::Center);
        return cell;
    }, "KNSettingCell");
    container()->addSubview(m_tableView);
}

void KNSettingsViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    setTitle(localized("Settings"));
    auto self = std::static_pointer_cast<KNSettingsViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

int KNSettingsViewController::numberOfSectionsInTableView(TableView&) { return OfflineFeatures::enabled() ? 6 : 2; }

int KNSettingsViewController::numberOfRowsInSection(TableView&, int section)
{
    // Each section below the support section has one row, the support section two, and any other
    // section none.
    if (section >= 0 && section < kSupportSection)
        return 1;
    return section == kSupportSection ? 2 : 0;
}

std::shared_ptr<TableViewCell> KNSettingsViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (path.section == kSupportSection) {
        auto cell = table.dequeueReusableCellWithIdentifier("KNSettingCell");
        cell->textLabel()->setText(localized(path.row == 0 ? "Support_Page" : "Report_Bugs"));
        return cell;
    }
    static const char* const titles[] = { "General", "Online_Player", "Offline_Player", "Cache" };
    // Titles are indexed by section. Without offline features, section 1 is labelled "Player"
    // instead.
    std::string title = titles[path.section];
    if (path.section == 1 && !OfflineFeatures::enabled())
        title = "Player";
    auto cell = table.dequeueReusableCellWithIdentifier("KNSettingRightDetailCell");
    cell->textLabel()->setText(localized(title));
    // Clears any detail text left on a reused cell.
    cell->detailTextLabel()->setText("");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void KNSettingsViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Holds a strong reference to this screen for the whole handler.
    const auto keep = shared_from_this();
    table.deselectRowAtIndexPath(path, true);
    if (path.section == kSupportSection) {
        if (path.row == 0)
            YCApplication::shared().openURL(ProductSwitches::supportPageURL);
        else
            reportBug();
        return;
    }
    if (path.section < 0 || path.section >= kSupportSection)
        return;
    registerSettingsScenes();
    // The pages come from the phone's storyboard on every device.
    auto page = KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(kSettingsRootScenes[path.section]);
    if (auto navigation = navigationController(); page && navigation)
        navigation->pushViewController(page, true);
}

void KNSettingsViewController::reportBug()
{
    const auto& hooks = YCApplicationHooks::shared();
    // An app hook decides mail capability when set; otherwise the mail helper must be found in
    // PATH.
    const bool canSendMail = hooks.canSendMail ? hooks.canSendMail() : KNBugReportMail::mailHelperInstalled();
    // With no mail program or no launcher, the tap does nothing and shows no message.
    if (!canSendMail || !hooks.launcher)
        return;
    // Without a version hook, the version in the subject is empty.
    const std::string version = hooks.currentVersion ? hooks.currentVersion() : std::string();
    // A launch failure is only logged; the user sees no message.
    if (auto written = KNBugReportMail::compose(*hooks.launcher, version); !written)
        platform::logLine("The bug report could not be written: " + written.error().localizedDescription());
}

} // namespace kinora
