/*
 * Declares the interface a grid asks for its section and item counts, cells and supplementary
 * views, and the kind strings that name section headers and footers.
 */
#pragma once

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace platform::ui {

class CollectionView;

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

// What a grid asks its data source. numberOfItemsInSection and cellForItemAtIndexPath
// are required.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    // Unless overridden, a grid has exactly one section.
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    // The default returns nullptr, meaning no supplementary view of any kind.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/, const IndexPath&)
    {
        return nullptr;
    }
};

} // namespace platform::ui
