#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kinora {

class YCBaseListViewController;

// Decides what the rows of a list screen look like and what a tap does; the screen knows
// nothing about entry kinds. The screen owns its delegate; the delegate reaches the
// screen weakly.
class YCBaseListDelegate : public std::enable_shared_from_this<YCBaseListDelegate> {
public:
    explicit YCBaseListDelegate(std::weak_ptr<YCBaseListViewController> listViewController = {})
        : m_listViewController(std::move(listViewController))
    {
    }
    virtual ~YCBaseListDelegate() = default;

    std::shared_ptr<YCBaseListViewController> listViewController() const { return m_listViewController.lock(); }
    void setListViewController(std::weak_ptr<YCBaseListViewController> list) { m_listViewController = std::move(list); }

    // The reuse identifier of the cells this delegate fills (spelled so).
    virtual std::string cellIdentifer() const { return {}; }
    // New cells of that identifier, for a table and for a grid.
    virtual std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const { return std::make_shared<platform::ui::TableViewCell>(cellIdentifer()); }
    virtual std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const { return std::make_shared<platform::ui::CollectionViewCell>(); }
    // The grid's item size for a grid of this width.
    virtual platform::ui::Size gridItemSize(double /*gridWidth*/) const { return { 300, 110 }; }

    virtual void configureCell(YCBaseListViewController&, platform::ui::View& /*cell*/, int /*index*/) {}
    virtual void didSelectAtIndex(YCBaseListViewController&, int /*index*/, bool /*accessory*/) {}
    // A row's height; nothing means 90 points.
    virtual std::optional<double> rowHeightForCellAtRow(YCBaseListViewController&, int /*row*/) { return std::nullopt; }
    // Whether the delegate offers add (the Add button sends it).
    virtual bool respondsToAdd() const { return false; }
    virtual void add() {}
    // The table's header view, asked once when the table loads.
    virtual std::shared_ptr<platform::ui::View> createHeaderView() { return nullptr; }

private:
    std::weak_ptr<YCBaseListViewController> m_listViewController;
};

} // namespace kinora
