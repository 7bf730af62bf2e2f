#pragma once

#include "platform/ui/View.h"

#include <string>

namespace platform::ui {

// A view a grid recycles: cells and supplementary views (section footers, headers).
class CollectionReusableView : public View {
public:
    explicit CollectionReusableView(Rect frame = {}) : View(frame) {}

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string id) { m_reuseIdentifier = std::move(id); }
    virtual void prepareForReuse() {}

private:
    std::string m_reuseIdentifier;
};

} // namespace platform::ui
