/*
 * Records one batch of list changes and answers two questions about it: where an old section or
 * row lands afterwards, and whether the counts before and after agree with the batch. Section and
 * row changes are kept in sets, so repeated indexes count once, while moves stay in an ordered
 * list. Mapping first subtracts the removals that come before a position, then adds the arrivals
 * at or before it, in ascending order. validate uses mapSection to pair each surviving old section
 * with its new one before comparing row counts.
 */
#include "platform/ui/ListUpdates.h"

namespace platform::ui {

void ListUpdates::insertSections(const std::vector<int>& s) { m_insertedSections.insert(s.begin(), s.end()); }
void ListUpdates::deleteSections(const std::vector<int>& s) { m_deletedSections.insert(s.begin(), s.end()); }
void ListUpdates::reloadSections(const std::vector<int>& s) { m_reloadedSections.insert(s.begin(), s.end()); }
void ListUpdates::insertRows(const std::vector<IndexPath>& r) { m_insertedRows.insert(r.begin(), r.end()); }
void ListUpdates::deleteRows(const std::vector<IndexPath>& r) { m_deletedRows.insert(r.begin(), r.end()); }
void ListUpdates::reloadRows(const std::vector<IndexPath>& r) { m_reloadedRows.insert(r.begin(), r.end()); }
// Moves are kept in order with duplicates; map takes the first move whose source matches.
void ListUpdates::moveRow(IndexPath from, IndexPath to) { m_moves.emplace_back(from, to); }

bool ListUpdates::empty() const
{
    return m_insertedSections.empty() && m_deletedSections.empty() && m_reloadedSections.empty() && m_insertedRows.empty()
        && m_deletedRows.empty() && m_reloadedRows.empty() && m_moves.empty();
}

// With deleted {1} and inserted {0}, old section 3 becomes 2 after the deletion, then 3 because 0
// is at or before 2. Insertions are ascending, so with inserted {2,3}, old 2 goes to 3 and then to
// 4.
std::optional<int> ListUpdates::mapSection(int old) const
{
    if (m_deletedSections.count(old))
        return std::nullopt;
    int s = old;
    for (int deleted : m_deletedSections)
        if (deleted < old)
            --s;
    for (int inserted : m_insertedSections)
        if (inserted <= s)
            ++s;
    return s;
}

std::optional<IndexPath> ListUpdates::map(IndexPath old) const
{
    // A moved row goes exactly where the move says, before any deletion or reload check.
    for (const auto& [from, to] : m_moves)
        if (from == old)
            return to;
    // Every row of a reloaded section is left unmapped.
    if (m_deletedRows.count(old) || m_reloadedRows.count(old) || m_reloadedSections.count(old.section))
        return std::nullopt;
    const auto section = mapSection(old.section);
    if (!section)
        return std::nullopt;
    // Rows leaving the old section (deleted or moved away) close up the gaps...
    int row = old.row;
    // Old row 5 in section 0, with row 2 deleted and row 1 moved away, drops to 3; a row inserted
    // at 0 of the new section then puts it at 4.
    for (const auto& deleted : m_deletedRows)
        if (deleted.section == old.section && deleted.row < old.row)
            --row;
    for (const auto& [from, to] : m_moves)
        if (from.section == old.section && from.row < old.row)
            --row;
    // ...then rows arriving in the new section (inserted or moved here) open new ones,
    // taken in ascending order so each lands where it was asked to be.
    std::set<int> arriving;
    for (const auto& inserted : m_insertedRows)
        if (inserted.section == *section)
            arriving.insert(inserted.row);
    for (const auto& [from, to] : m_moves)
        if (to.section == *section)
            arriving.insert(to.row);
    for (int r : arriving)
        if (r <= row)
            ++row;
    return IndexPath { *section, row };
}

std::optional<std::string> ListUpdates::validate(const std::vector<int>& before, const std::vector<int>& after) const
{
    // Three sections before, one deleted and two inserted, must leave four after.
    const int expectedSections = static_cast<int>(before.size()) - static_cast<int>(m_deletedSections.size()) + static_cast<int>(m_insertedSections.size());
    if (expectedSections != static_cast<int>(after.size()))
        return "the number of sections after the update (" + std::to_string(after.size()) + ") should be " + std::to_string(expectedSections);
    // Deletions are checked against the old counts and insertions against the new ones; a bad
    // index returns at once.
    for (const auto& p : m_deletedRows)
        if (p.section < 0 || p.section >= static_cast<int>(before.size()) || p.row < 0 || p.row >= before[static_cast<std::size_t>(p.section)])
            return "deleting row " + p.description() + ", which does not exist";
    for (const auto& p : m_insertedRows)
        if (p.section < 0 || p.section >= static_cast<int>(after.size()) || p.row < 0 || p.row >= after[static_cast<std::size_t>(p.section)])
            return "inserting row " + p.description() + ", outside the new rows";
    for (std::size_t old = 0; old < before.size(); ++old) {
        const auto section = mapSection(static_cast<int>(old));
        // Deleted and reloaded sections are skipped, so their row counts are not checked.
        if (!section || m_reloadedSections.count(static_cast<int>(old)))
            continue;
        int expected = before[old];
        for (const auto& p : m_deletedRows)
            if (p.section == static_cast<int>(old))
                --expected;
        // A move within one section subtracts and adds one, leaving the count unchanged.
        for (const auto& [from, to] : m_moves) {
            if (from.section == static_cast<int>(old))
                --expected;
            if (to.section == *section)
                ++expected;
        }
        for (const auto& p : m_insertedRows)
            if (p.section == *section)
                ++expected;
        // A new index past the end of the new counts is reported as "none".
        if (*section >= static_cast<int>(after.size()) || after[static_cast<std::size_t>(*section)] != expected)
            return "the number of rows in section " + std::to_string(*section) + " after the update ("
                + (*section < static_cast<int>(after.size()) ? std::to_string(after[static_cast<std::size_t>(*section)]) : std::string("none"))
                + ") should be " + std::to_string(expected);
    }
    // No message means the batch agrees with both sets of counts.
    return std::nullopt;
}

} // namespace platform::ui
