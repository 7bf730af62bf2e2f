#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// Views (cells, section footers) that went out of sight, kept by reuse identifier until
// a list asks for one again. Lists keep one per kind of view; main thread only.
template<typename View>
class ReusePool {
public:
    // The view kept last under the identifier, made ready for its next row; or nullptr.
    std::shared_ptr<View> take(const std::string& identifier)
    {
        auto found = m_views.find(identifier);
        if (found == m_views.end() || found->second.empty())
            return nullptr;
        auto view = std::move(found->second.back());
        found->second.pop_back();
        view->prepareForReuse();
        return view;
    }

    void put(const std::string& identifier, std::shared_ptr<View> view) { m_views[identifier].push_back(std::move(view)); }

private:
    std::map<std::string, std::vector<std::shared_ptr<View>>> m_views;
};

} // namespace platform::ui
