#pragma once

#include "platform/ui/IndexPath.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// One batch of changes to a list's rows and sections, in the platform's terms:
// deletions and reloads name positions before the batch, insertions positions after
// it, moves one of each. Checks the batch against the counts before and after, and
// maps each old position to its new one. Shared by tables and grids.
class ListUpdates {
public:
    void insertSections(const std::vector<int>&);
    void deleteSections(const std::vector<int>&);
    void reloadSections(const std::vector<int>&);
    void insertRows(const std::vector<IndexPath>&);
    void deleteRows(const std::vector<IndexPath>&);
    void reloadRows(const std::vector<IndexPath>&);
    void moveRow(IndexPath from, IndexPath to);
    bool empty() const;

    // Whether the counts after the batch are what the counts before and the batch
    // make; otherwise a description of the first mismatch.
    std::optional<std::string> validate(const std::vector<int>& before, const std::vector<int>& after) const;

    // Where an old row is after the batch: nothing when it was deleted or reloaded
    // (a reloaded row gets a fresh cell at its new place).
    std::optional<IndexPath> map(IndexPath old) const;
    std::optional<int> mapSection(int old) const;

private:
    std::set<int> m_insertedSections;
    std::set<int> m_deletedSections;
    std::set<int> m_reloadedSections;
    std::set<IndexPath> m_insertedRows;
    std::set<IndexPath> m_deletedRows;
    std::set<IndexPath> m_reloadedRows;
    std::vector<std::pair<IndexPath, IndexPath>> m_moves;
};

} // namespace platform::ui
