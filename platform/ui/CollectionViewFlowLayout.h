#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <optional>
#include <vector>

namespace platform::ui {

class CollectionView;

// Lays items out in rows that wrap, section after section: a header, the items with
// their spacing inside the section insets, a footer. Sizes come from the grid's
// delegate when it gives them, else from these properties.
class CollectionViewFlowLayout {
public:
    Size itemSize() const { return m_itemSize; }
    void setItemSize(Size s) { m_itemSize = s; }
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double v) { m_minimumLineSpacing = v; }
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double v) { m_minimumInteritemSpacing = v; }
    EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(EdgeInsets v) { m_sectionInset = v; }
    Size headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(Size s) { m_headerReferenceSize = s; }
    Size footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(Size s) { m_footerReferenceSize = s; }

    struct SectionFrames {
        Rect header;
        Rect footer;
        std::vector<Rect> items;
    };
    // Computes every frame for the grid's current counts and width.
    void prepare(CollectionView&);
    const std::vector<SectionFrames>& sections() const { return m_sections; }
    Size contentSize() const { return m_contentSize; }
    std::optional<Rect> frameForItem(const IndexPath&) const;

private:
    Size m_itemSize { 50, 50 };
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    EdgeInsets m_sectionInset;
    Size m_headerReferenceSize;
    Size m_footerReferenceSize;
    std::vector<SectionFrames> m_sections;
    Size m_contentSize;
};

} // namespace platform::ui
