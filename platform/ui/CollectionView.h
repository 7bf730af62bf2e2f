/*
 * Declares a grid view on top of ScrollView. It takes its counts, cells and supplementary views
 * from a weakly held data source, and its sizes and selection answers from a weakly held delegate.
 * Cells are placed at frames from a flow layout it shares with the caller. Cells and supplementary
 * views are made by factories registered under an identifier and kept for reuse in pools. The
 * cells on screen are held by index path and footers by section. invalidateLayout only marks the
 * layout stale and asks for a layout pass, so changed layout properties take effect on the next
 * layoutSubviews.
 */
#pragma once

#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ListUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

// A scrolling grid laid out by a flow layout. Like the table: cells only for items in
// sight, reuse by identifier, selection, and batch updates checked against the data
// source (a mismatch is logged and answered with a full reload).
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string&)>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string&)>;
    using Completion = std::function<void(bool finished)>;

    // The layout is shared, so the caller may keep it and change its properties, then call
    // invalidateLayout.
    CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    ~CollectionView() override;

    std::shared_ptr<CollectionViewFlowLayout> collectionViewLayout() const { return m_layout; }
    std::weak_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource; }
    // Held weakly: the grid does not keep its data source alive, so the caller must own it for as
    // long as the grid uses it.
    void setDataSource(std::weak_ptr<CollectionViewDataSource>);
    std::weak_ptr<CollectionViewDelegate> delegate() const { return m_gridDelegate; }
    // Also held weakly, like the data source; the flow layout reads its sizes through delegate().
    void setDelegate(std::weak_ptr<CollectionViewDelegate>);

    void registerClass(CellFactory, const std::string& identifier);
    void registerClass(SupplementaryFactory, const std::string& kind, const std::string& identifier);
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const IndexPath&);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, const IndexPath&);
    int cellsCreatedForTesting() const { return m_cellsCreated; }

    void reloadData();
    // Measures the layout again at the next layout pass (after its properties changed).
    void invalidateLayout() { m_layoutValid = false; setNeedsLayout(); }
    int numberOfSections();
    int numberOfItemsInSection(int section);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath&) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point) const;
    std::shared_ptr<CollectionReusableView> supplementaryViewForFooterInSection(int section) const;
    void scrollToItemAtIndexPath(const IndexPath&, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultipleSelection = v; }
    void selectItemAtIndexPath(std::optional<IndexPath>, bool animated);
    void deselectItemAtIndexPath(const IndexPath&, bool animated);
    // Copies the set, so the result has no duplicates and comes in the set's IndexPath order
    // rather than the order of selection.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }

    // Changes made inside the block apply together; the completion runs afterwards.
    void performBatchUpdates(const std::function<void()>& updates, Completion completion = {});
    void insertItemsAtIndexPaths(const std::vector<IndexPath>&);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>&);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>&);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>&);
    void deleteSections(const std::vector<int>&);
    void reloadSections(const std::vector<int>&);

    void layoutSubviews() override;
    void touchesBegan(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;

protected:
    void contentOffsetDidChange() override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    void prepareLayout();
    void layoutCells();
    void enqueueCell(const std::shared_ptr<CollectionViewCell>&);
    void apply(ListUpdates);
    void beginBatch();
    void endBatch();
    void setItemSelected(const IndexPath&, bool);

    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_gridDelegate;
    std::map<std::string, CellFactory> m_cellFactories;
    std::map<std::string, SupplementaryFactory> m_supplementaryFactories;
    ReusePool<CollectionViewCell> m_cellPool;
    // Keyed by kind and identifier ("kind/identifier").
    ReusePool<CollectionReusableView> m_supplementaryPool;
    // At most one cell per index path, since the map holds a single entry per key.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    // At most one footer view per section index.
    std::map<int, std::shared_ptr<CollectionReusableView>> m_footers;
    std::set<IndexPath> m_selected;
    // By default items can be selected, and only one at a time.
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    // Starts false, so the first layout pass has no valid layout yet; invalidateLayout clears it
    // again.
    bool m_layoutValid { false };
    int m_cellsCreated { 0 };
    // Depth of the batch-update calls in progress; beginBatch and endBatch are the private pair
    // around a batch.
    int m_batchDepth { 0 };
    // Changes gathered during a batch, handed to apply by value.
    ListUpdates m_pending;
    // Per-section item counts recorded for checking a batch against the data source.
    std::vector<int> m_countsBefore;
    std::optional<IndexPath> m_touched;
};

} // namespace platform::ui
