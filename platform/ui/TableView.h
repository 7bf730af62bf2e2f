#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A scrolling list of rows in sections. Only the rows in sight have cells; a cell that
// scrolls away goes to a pool by reuse identifier for dequeueReusableCellWithIdentifier.
// Geometry (row heights, section headers and footers) is measured on reloadData and on
// every update. Inserts, deletes, moves and reloads apply at once or, between
// beginUpdates and endUpdates, together; a batch that does not match the data source's
// new counts is logged and answered with a full reload rather than a crash.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    explicit TableView(Rect frame = {}, TableViewStyle = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    std::weak_ptr<TableViewDataSource> dataSource() const { return m_dataSource; }
    void setDataSource(std::weak_ptr<TableViewDataSource>);
    std::weak_ptr<TableViewDelegate> delegate() const { return m_tableDelegate; }
    void setDelegate(std::weak_ptr<TableViewDelegate>);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; m_geometryValid = false; setNeedsLayout(); }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double h) { m_sectionHeaderHeight = h; m_geometryValid = false; setNeedsLayout(); }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double h) { m_sectionFooterHeight = h; m_geometryValid = false; setNeedsLayout(); }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { m_separatorStyle = s; setNeedsLayout(); }
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color c) { m_separatorColor = c; setNeedsLayout(); }
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    std::shared_ptr<View> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View>);
    std::shared_ptr<View> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View>);

    // Cells.
    void registerClass(CellFactory, const std::string& identifier);
    // A cell from the pool, else one from the registered factory, else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath&) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell&) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point) const;
    // Cells made so far (for reuse tests).
    int cellsCreatedForTesting() const { return m_cellsCreated; }

    // Geometry.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath&);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    void scrollToRowAtIndexPath(const IndexPath&, TableViewScrollPosition, bool animated);
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::shared_ptr<View> footerViewForSection(int section) const;

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultipleSelection = v; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool v) { m_allowsSelectionDuringEditing = v; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleSelectionDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool v) { m_allowsMultipleSelectionDuringEditing = v; }
    // From code: the delegate is not told, as on the platform.
    void selectRowAtIndexPath(std::optional<IndexPath>, bool animated, TableViewScrollPosition);
    void deselectRowAtIndexPath(const IndexPath&, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;

    // Editing.
    bool editing() const { return m_editing; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);

    // Updates.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>&, TableViewRowAnimation);
    void deleteSections(const std::vector<int>&, TableViewRowAnimation);
    void reloadSections(const std::vector<int>&, TableViewRowAnimation);

    // Row changes slide the rows that stay to their new places and fade new rows in,
    // over this long (seconds); TableViewRowAnimation::None applies them at once.
    static constexpr double kRowAnimationDuration = 0.25;
    // While a row is dragged to reorder, a pointer this close to the top or bottom edge
    // scrolls the table by kReorderScrollStep points per move.
    static constexpr double kReorderEdge = 30;
    static constexpr double kReorderScrollStep = 10;
    // The row a dragged row would land on now, while reordering.
    std::optional<IndexPath> reorderDestinationForTesting() const { return m_reorderTarget; }

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void draw(GraphicsContext&, Rect dirty) const override;
    void touchesBegan(const Touch&) override;
    void touchesMoved(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;

protected:
    void contentOffsetDidChange() override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    struct SectionGeometry {
        double top { 0 };
        double headerHeight { 0 };
        double footerHeight { 0 };
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
        double bottom() const;
    };

    void ensureGeometry();
    void computeGeometry();
    void layoutCells();
    void enqueue(const std::shared_ptr<TableViewCell>&, const IndexPath&);
    std::shared_ptr<TableViewCell> makeCell(const IndexPath&);
    void configureCell(TableViewCell&, const IndexPath&);
    void applyUpdates(ListUpdates);
    void userSelect(const IndexPath&);
    void userDeselect(const IndexPath&);
    void setCellSelected(const IndexPath&, bool);
    std::shared_ptr<View> makeHeaderFooterView(const std::string& title, bool header) const;
    double groupInset() const;
    bool selectionAllowedNow() const;
    bool multipleSelectionNow() const;
    void accessoryTapped(TableViewCell&);
    void editingControlTapped(TableViewCell&);
    void deleteConfirmed(TableViewCell&);
    void reorderTouch(TableViewCell&, const Touch&, Touch::Phase);
    void hideDeleteConfirmation();
    void swiped(Point location);
    void showDeleteConfirmationAt(const IndexPath&, TableViewCell&);
    // Moves the rows between the dragged row and its destination aside by its height.
    void shiftRowsAside();
    std::optional<IndexPath> reorderDestination(const TableViewCell& dragged) const;

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight { 44 };
    double m_sectionHeaderHeight { TableViewDelegate::kAutomatic };
    double m_sectionFooterHeight { TableViewDelegate::kAutomatic };
    TableViewCellSeparatorStyle m_separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    Color m_separatorColor { Color::white(0.88) };
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;

    bool m_geometryValid { false };
    std::vector<SectionGeometry> m_sections;
    double m_contentHeight { 0 };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visibleCells;
    ReusePool<TableViewCell> m_reusePool;
    std::map<std::string, CellFactory> m_factories;
    int m_cellsCreated { 0 };

    std::set<IndexPath> m_selected;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    bool m_allowsSelectionDuringEditing { false };
    bool m_allowsMultipleSelectionDuringEditing { false };
    bool m_editing { false };
    std::optional<IndexPath> m_deleteConfirmationRow;

    int m_updateDepth { 0 };
    ListUpdates m_pendingUpdates;
    std::vector<int> m_countsBeforeUpdates;

    std::optional<IndexPath> m_touchedRow;
    std::optional<IndexPath> m_reorderingRow;
    std::optional<IndexPath> m_reorderTarget;
    double m_reorderGrabOffset { 0 };
    bool m_swipeInstalled { false };
    TableViewRowAnimation m_pendingAnimation { TableViewRowAnimation::Automatic };
};

} // namespace platform::ui
