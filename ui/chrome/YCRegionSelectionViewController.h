#pragma once

#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// The region picker: "All" (no region) in section 0, one row per region name in
// section 1. One check mark moves with the taps; Done stores the marked choice through
// the region service, Cancel leaves it.
class YCRegionSelectionViewController : public YCAdsDisplayViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCRegionSelectionViewController";

    YCRegionSelectionViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    // The row carrying the check mark.
    std::optional<platform::ui::IndexPath> checkedIndexPath() const { return m_checked; }

    void didTapOnDone();
    void didTapOnCancel();

    void loadView() override;
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    std::vector<std::string> m_regions;
    std::optional<platform::ui::IndexPath> m_checked;
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
