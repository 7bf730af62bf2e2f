#include "ui/browse/KNBaseCollectionFooter.h"

namespace kinora {

using namespace platform::ui;

KNBaseCollectionFooter::KNBaseCollectionFooter(Rect frame)
    : CollectionReusableView(frame)
    , m_spinner(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray))
{
    setReuseIdentifier("KNBaseCollectionFooter");
    m_spinner->setHidesWhenStopped(true);
}

void KNBaseCollectionFooter::layoutSubviews()
{
    // A view cannot take subviews while it is being made; the spinner joins at the first layout.
    if (!m_spinner->superview())
        addSubview(m_spinner);
    const Size s = m_spinner->frame().size;
    m_spinner->setFrame({ (bounds().width() - s.width) / 2, (bounds().height() - s.height) / 2, s.width, s.height });
}

} // namespace kinora
