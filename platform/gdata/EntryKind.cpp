/*
 * Converts between entry kinds, their short names and the category terms built from kSchemaRoot,
 * "#" and a name. All three functions scan one table linearly, so a kind missing from the table
 * has no name or term.
 */
#include "platform/gdata/EntryKind.h"

#include "platform/gdata/Namespaces.h"

#include <array>
#include <utility>

namespace platform::gdata {

namespace {

// Nine kinds with their names; Unknown is deliberately absent, which is what makes kindName return
// empty for it.
constexpr std::array<std::pair<EntryKind, std::string_view>, 9> kNames { {
    { EntryKind::Video, "video" },
    { EntryKind::Channel, "channel" },
    { EntryKind::UserProfile, "userProfile" },
    { EntryKind::Subscription, "subscription" },
    { EntryKind::PlaylistLink, "playlistLink" },
    { EntryKind::Playlist, "playlist" },
    { EntryKind::Comment, "comment" },
    { EntryKind::UserEvent, "userEvent" },
    { EntryKind::Rating, "rating" },
} };

} // namespace

std::string_view kindName(EntryKind kind)
{
    for (const auto& [candidate, name] : kNames) {
        if (candidate == kind)
            return name;
    }
    // Reached only for kinds missing from the table, which today means Unknown.
    return {};
}

std::string kindTerm(EntryKind kind)
{
    if (kind == EntryKind::Unknown)
        return {};
    return std::string(kSchemaRoot) + "#" + std::string(kindName(kind));
}

EntryKind kindFromTerm(std::string_view term)
{
    const std::string_view root = kSchemaRoot;
    // Rejects a bare root or root plus "#" by length, then requires the "#" right after the root;
    // for example "<root>#rating" leaves "rating" and maps to Rating.
    if (term.size() <= root.size() + 1 || !term.starts_with(root) || term[root.size()] != '#')
        return EntryKind::Unknown;
    const auto name = term.substr(root.size() + 1);
    for (const auto& [kind, candidate] : kNames) {
        if (candidate == name)
            return kind;
    }
    return EntryKind::Unknown;
}

} // namespace platform::gdata
