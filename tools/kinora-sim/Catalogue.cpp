/*
 * Generates a reproducible simulated world from a seed: users, ordinary videos, per-genre movie
 * charts, comments with replies, and per-user accounts holding lists, subscriptions, playlists and
 * activities. It then serves lookups and a few changes. The constructor draws everything from one
 * generator in a fixed order, so adding or reordering a draw changes everything generated after
 * it. Users and videos sit in vectors found through id-to-index maps, while web-only videos are
 * kept apart and found by a linear scan. Identifiers made later come from makeIdentifier, which
 * seeds a fresh generator per call and leaves the generated world untouched.
 */
#include "tools/kinora-sim/Catalogue.h"

#include "tools/kinora-sim/WebOnlyVideos.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringUtilities.h"
#include "tools/kinora-sim/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <cstdio>
#include <set>

namespace sim {

using namespace std::chrono_literals;
using platform::Date;

namespace {

// The word lists mix accented, non-Latin and emoji text, so generated titles, names and
// descriptions carry multibyte UTF-8.
const std::vector<std::string> kAdjectives {
    "Amazing", "Quiet", "Electric", "Golden", "Hidden", "Midnight", "Tiny", "Endless", "Crispy", "Wild",
    "Forgotten", "Brilliant", "Frozen", "Lazy", "Cosmic", "Rustic", "Urban", "Smooth", "Épique", "Schöne",
    "Último", "Café-style", "Crème", "Naïve", "Große",
};
const std::vector<std::string> kNouns {
    "Sunset", "Guitar", "Recipe", "Journey", "Robot", "Garden", "Skyline", "Marathon", "Puzzle", "Symphony",
    "Kitten", "Volcano", "Workshop", "Tutorial", "Review", "Concert", "Lecture", "Experiment", "Road Trip",
    "Timelapse", "Straße", "Fjørd", "Piñata", "Smörgåsbord", "Jalapeño",
};
const std::vector<std::string> kPhrases {
    "日本の夏", "Привет, мир", "Ελληνική κουζίνα", "À la française", "Über alles", "東京 2014", "São Paulo à noite",
    "Zürich im Winter", "Łódź nocą", "Ñandú salvaje", "서울 여행", "مرحبا", "🎬 behind the scenes", "🎵 live", "½ speed",
};
const std::vector<std::string> kSentences {
    "Filmed on a rainy afternoon with far too much coffee.",
    "Part two is coming soon — subscribe so you don't miss it!",
    "Gedreht in Köln, geschnitten in München.",
    "Merci à tous pour vos commentaires ❤",
    "Música original de nuestra banda: ¡gracias por escuchar!",
    "この動画は東京で撮影されました。",
    "Спасибо за просмотр!",
    "Everything you need to know in under ten minutes.",
    "Recorded live; please excuse the wind noise.",
    "Tips, tricks & a few mistakes along the way.",
};
const std::vector<std::string> kCommentTexts {
    "Great video, thanks!", "Who's watching in 2014?", "This is exactly what I needed 👍",
    "Génial, merci beaucoup !", "¡Qué bonito!", "素晴らしい！", "Отличное видео", "Wow… just wow.",
    "Can you do a follow-up on this?", "The part at 2:15 made me laugh so hard 😂", "Grüße aus Wien!",
    "I tried this and it actually worked.", "Not sure I agree, but well argued.", "First!",
};
const std::vector<std::string> kReplyTexts {
    "Agreed!", "Same here 😄", "Haha, yes.", "Thanks for the tip!", "Moi aussi !", "Genau.", "+1",
    "I disagree, but okay.", "Link?", "Ja, das dachte ich auch.",
};
const std::vector<std::string> kFirstNames {
    "José", "Zoë", "Søren", "Łukasz", "Åsa", "Jürgen", "Renée", "Dmitri", "Ayşe", "François", "Anna", "Ben",
    "Chloé", "Diego", "Emma", "Farid", "Greta", "Hiro", "Ines", "Jonas", "Kasia", "Liam", "Mia", "Noah",
};
const std::vector<std::string> kLastNames {
    "Müller", "García", "Nakamura", "O'Brien", "Kowalski", "Dubois", "Silva", "Østergaard", "Ivanova",
    "Nguyễn", "Smith", "Rossi", "Andersson", "Yılmaz", "Novák", "Fernández",
};
const std::vector<std::string> kHandleWords {
    "travel", "music", "retro", "pixel", "cooking", "garden", "science", "guitar", "vlog", "skate", "chess",
    "cinema", "comedy", "tech", "nature", "drone", "piano", "sports", "auto", "pets",
};
const std::vector<std::string> kChannelSuffixes { "TV", "Channel", "Studio", "Official", "Lab", "Daily", "Clips" };
const std::vector<std::string> kLocations { "DE", "US", "FR", "JP", "BR", "GB", "ES", "PL", "RU", "KR", "IT", "SE" };
// An account's first seven activities take these types in this order; later ones pick among them
// at random.
const std::vector<std::string> kActivityTypes {
    "video_rated", "video_shared", "video_favorited", "video_commented", "video_uploaded",
    "user_subscription_added", "friend_added",
};

// 64 characters, so below(64) selects one of them for every draw.
constexpr char kIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Makes one draw per character, so a token's length also fixes how far it advances the generator.
std::string randomToken(Random& random, std::size_t length)
{
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += kIdAlphabet[random.below(64)];
    return text;
}

// Produces uppercase hexadecimal digits, one draw each.
std::string hexToken(Random& random, std::size_t length)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += digits[random.below(16)];
    return text;
}

// A date between `newest` and `span` before it.
Date dateBefore(Random& random, Date newest, std::chrono::seconds span)
{
    // Subtracts random.below(span) seconds from newest. The span is clamped to at least one
    // second, so a zero or negative span still passes a positive bound.
    return newest - std::chrono::seconds(random.below(static_cast<std::uint64_t>(std::max<std::int64_t>(span.count(), 1))));
}

// Upload ages spread so that "today", "this_week" and "this_month" each find videos.
Date uploadDate(Random& random, Date now)
{
    // Out of 100: rolls 0–5 land within 20 hours, 6–15 within six days, 16–31 within 28 days, and
    // the remaining 68 within three years.
    const auto roll = random.below(100);
    if (roll < 6)
        return dateBefore(random, now, 20h);
    if (roll < 16)
        return dateBefore(random, now, 24h * 6);
    if (roll < 32)
        return dateBefore(random, now, 24h * 28);
    return dateBefore(random, now, 24h * 365 * 3);
}

std::int64_t logUniform(Random& random, double low, double high)
{
    // t runs over [0, 1) in steps of one millionth, and low × (high/low)^t spreads values evenly
    // across orders of magnitude. With 3 and 2,000,000, t = 0.5 gives about 2449, truncated toward
    // zero.
    const double t = static_cast<double>(random.below(1'000'000)) / 1'000'000.0;
    return static_cast<std::int64_t>(low * std::pow(high / low, t));
}

std::uint64_t mebibytes(Random& random, int low, int high)
{
    // Draws a size in kibibytes between the bounds and scales it to bytes, so (2, 8) gives 2 to 8
    // MiB.
    return static_cast<std::uint64_t>(random.between(low * 1024, high * 1024)) * 1024;
}

std::vector<StreamFormat> streamsFor(Random& random, Playability playability)
{
    // Listed highest quality first, the order the service used in its stream maps.
    std::vector<StreamFormat> streams;
    if (playability == Playability::UnsupportedOnly) {
        // Only formats 43, 5 and 17 are offered, largest first.
        streams = { { 43, mebibytes(random, 2, 8) }, { 5, mebibytes(random, 1, 4) }, { 17, mebibytes(random, 1, 2) } };
        // The watch page still plays these videos; it uses format 18.
        streams.push_back({ 18, mebibytes(random, 2, 8) });
        return streams;
    }
    // HD occurs for 60 % of videos and full HD for 24 % (0.6 × 0.4); formats 18 and 36 are always
    // present.
    const bool hd = random.chance(0.6);
    const bool fullHd = hd && random.chance(0.4);
    if (fullHd)
        streams.push_back({ 37, mebibytes(random, 8, 64) });
    if (hd)
        streams.push_back({ 22, mebibytes(random, 4, 24) });
    if (random.chance(0.7))
        streams.push_back({ 43, mebibytes(random, 2, 8) });
    streams.push_back({ 18, mebibytes(random, 2, 8) });
    if (random.chance(0.5))
        streams.push_back({ 5, mebibytes(random, 1, 4) });
    if (random.chance(0.3))
        streams.push_back({ 34, mebibytes(random, 1, 6) });
    streams.push_back({ 36, mebibytes(random, 1, 4) });
    if (random.chance(0.6))
        streams.push_back({ 17, mebibytes(random, 1, 2) });
    return streams;
}

} // namespace

// Reads categories.plist as a dictionary of titles to code strings and genres.plist as an array of
// dictionaries with name and code. Any missing, empty or wrongly typed value fails the whole read
// with domain "kinora-sim", code 1. Both tables end up non-empty, which the constructor and
// generateMovies rely on when they take front().
platform::Result<Catalogue::Tables> Catalogue::readTables(const std::filesystem::path& dataDirectory)
{
    Tables tables;
    auto categories = platform::PropertyList::readFile(dataDirectory / "categories.plist");
    if (!categories)
        return categories.error();
    const auto* dictionary = categories->asDictionary();
    if (!dictionary || dictionary->empty())
        return platform::Error("kinora-sim", 1, "categories.plist is not a dictionary of titles to codes");
    // Categories keep the dictionary's iteration order; the first one becomes the fallback film
    // category and the web-only videos' category.
    for (const auto& [title, code] : *dictionary) {
        if (!code.asString() || code.asString()->empty())
            return platform::Error("kinora-sim", 1, "category " + title + " has no code");
        tables.categories.push_back({ title, *code.asString() });
    }

    auto genres = platform::PropertyList::readFile(dataDirectory / "genres.plist");
    if (!genres)
        return genres.error();
    const auto* array = genres->asArray();
    if (!array || array->empty())
        return platform::Error("kinora-sim", 1, "genres.plist is not an array of genres");
    for (const auto& genre : *array) {
        const auto name = genre["name"].stringValue();
        const auto code = genre["code"].stringValue();
        if (name.empty() || code.empty())
            return platform::Error("kinora-sim", 1, "a genre lacks its name or code");
        tables.genres.push_back({ name, code });
    }
    return tables;
}

platform::Date Catalogue::defaultReferenceTime()
{
    // 2014-06-02T12:00:00Z, in the lifetime of the feed interface the stand-in imitates.
    return Date(std::chrono::seconds(1401710400));
}

Catalogue::Catalogue(std::uint64_t seed, Tables tables, Date referenceTime)
    : m_seed(seed)
    , m_tables(std::move(tables))
    , m_referenceTime(referenceTime)
{
    // The generator is passed through each step in turn, so the seed plus this call order fixes
    // every id, name and count. The web-only videos are then given m_users[1] as uploader, which
    // exists because generateUsers always creates 64 users.
    Random random(seed);
    generateUsers(random);
    generateVideos(random);
    generateMovies(random);
    generateComments(random);
    generateAccounts(random);
    // After everything random, so the generated world is the same with them as without.
    for (auto& video : WebOnlyVideos::make(m_users[1].id, m_tables.categories.front().code, m_referenceTime - std::chrono::hours(24 * 30)))
        m_webOnlyVideos.push_back(std::move(video));
}

void Catalogue::generateUsers(Random& random)
{
    // Index 0 is the fixed signed-in account; the other 63 get generated handles.
    constexpr int userCount = 64;
    std::set<std::string> taken;
    for (int i = 0; i < userCount; ++i) {
        User user;
        if (i == 0) {
            user.id = "kinoraviewer";
            user.displayName = "Kinora Viewer";
            user.firstName = "Kinora";
            user.lastName = "Viewer";
        } else {
            // Handles combine two of 20 words and a number from 1 to 99, giving 39,600
            // combinations; the loop redraws until it finds one not yet taken.
            do {
                user.id = random.pick(kHandleWords) + random.pick(kHandleWords) + std::to_string(random.between(1, 99));
            } while (taken.contains(user.id));
            user.firstName = random.pick(kFirstNames);
            user.lastName = random.pick(kLastNames);
            user.displayName = random.chance(0.5)
                ? user.firstName + " " + user.lastName
                : random.pick(kAdjectives) + " " + random.pick(kNouns) + " " + random.pick(kChannelSuffixes);
        }
        // The fixed account's handle is recorded too, so no generated handle can equal it.
        taken.insert(user.id);
        user.channelId = "UC" + randomToken(random, 22);
        user.summary = "Welcome to " + user.displayName + "! " + random.pick(kSentences);
        user.location = random.pick(kLocations);
        user.subscriberCount = logUniform(random, 3, 2'000'000);
        user.viewCount = logUniform(random, 100, 5'000'000);
        // Join dates fall between about seven years and one year before the reference time.
        user.joined = dateBefore(random, m_referenceTime - 24h * 365, 24h * 365 * 6);
        // The index is recorded before the push, while size() still equals the new user's
        // position.
        m_userIndex[user.id] = m_users.size();
        m_users.push_back(std::move(user));
        // operator[] creates an empty account for every user, so account() finds one even before
        // generateAccounts fills it.
        m_accounts[m_users.back().id];
    }
}

// Redraws 11-character tokens until one is absent from m_videoIndex; the same helper serves both
// ordinary videos and movies.
std::string Catalogue::uniqueVideoId(Random& random)
{
    std::string id;
    do {
        id = randomToken(random, 11);
    } while (m_videoIndex.contains(id));
    return id;
}

void Catalogue::generateVideos(Random& random)
{
    constexpr int videoCount = 640;
    for (int i = 0; i < videoCount; ++i) {
        Video video;
        video.id = uniqueVideoId(random);
        // The signed-in test account uploads a few videos; everyone else shares the rest.
        video.uploader = i < 3 ? m_users.front().id : m_users[1 + random.below(m_users.size() - 1)].id;
        // The category is drawn by index across all codes in the table.
        video.category = m_tables.categories[random.below(m_tables.categories.size())].code;
        const auto& adjective = random.pick(kAdjectives);
        const auto& noun = random.pick(kNouns);
        switch (random.below(4)) {
        case 0: video.title = adjective + " " + noun; break;
        case 1: video.title = adjective + " " + noun + " — " + random.pick(kPhrases); break;
        case 2: video.title = "How to build a " + platform::asciiLowercased(noun) + " (" + random.pick(kPhrases) + ")"; break;
        default: video.title = noun + " #" + std::to_string(random.between(1, 300)) + ": " + adjective; break;
        }
        video.description = random.pick(kSentences) + "\n" + random.pick(kSentences) + "\n" + random.pick(kPhrases);
        video.keywords = { platform::asciiLowercased(noun), platform::asciiLowercased(adjective), video.category };
        const auto kind = random.below(10);
        // Duration classes: 3 in 10 are 15–239 s, 5 in 10 are 240–1200 s, and 2 in 10 are
        // 1201–5400 s.
        video.durationSeconds = static_cast<int>(kind < 3 ? random.between(15, 239) : kind < 8 ? random.between(240, 1200) : random.between(1201, 5400));
        video.viewCount = logUniform(random, 5, 40'000'000);
        // Integer division, so a video with few views can end up with zero likes, and then zero
        // dislikes and favorites.
        video.likes = video.viewCount / random.between(20, 400);
        video.dislikes = video.likes / random.between(3, 60);
        video.favoriteCount = video.likes / random.between(2, 10);
        video.published = uploadDate(random, m_referenceTime);

        // Fixed positions guarantee every kind exists for any seed; the rest is random.
        if (i == 7 || (i > 20 && random.chance(0.03)))
            video.playability = Playability::Fails;
        else if (i == 11 || (i > 20 && random.chance(0.02)))
            video.playability = Playability::MapLast;
        else if (i == 13 || (i > 20 && random.chance(0.02)))
            video.playability = Playability::UnsupportedOnly;
        // Streams are drawn after the playability is decided, because unsupported-only videos get
        // a different format set.
        video.streams = streamsFor(random, video.playability);
        m_videoIndex[video.id] = m_videos.size();
        m_videos.push_back(std::move(video));
    }
}

void Catalogue::generateMovies(Random& random)
{
    // Uses the category whose code is "Film" if the table has one, else the first category.
    std::string filmCategory = m_tables.categories.front().code;
    for (const auto& category : m_tables.categories)
        if (category.code == "Film")
            filmCategory = category.code;
    for (std::size_t g = 0; g < m_tables.genres.size(); ++g) {
        const auto& genre = m_tables.genres[g];
        // The first genre's chart is long enough to need three pages of 50.
        const auto count = g == 0 ? 120 : random.between(12, 60);
        auto& chart = m_charts[genre.code];
        for (std::int64_t i = 0; i < count; ++i) {
            Video movie;
            movie.id = uniqueVideoId(random);
            movie.genre = genre.code;
            movie.category = filmCategory;
            movie.uploader = m_users[1 + random.below(m_users.size() - 1)].id;
            movie.title = "The " + random.pick(kAdjectives) + " " + random.pick(kNouns) + " (" + std::to_string(random.between(1950, 2014)) + ")";
            movie.description = genre.name + ". " + random.pick(kSentences) + " " + random.pick(kPhrases);
            movie.keywords = { "movie", platform::asciiLowercased(genre.code) };
            movie.durationSeconds = static_cast<int>(random.between(80 * 60, 170 * 60));
            movie.viewCount = logUniform(random, 1'000, 10'000'000);
            movie.likes = movie.viewCount / random.between(30, 300);
            movie.dislikes = movie.likes / random.between(4, 40);
            movie.favoriteCount = movie.likes / 5;
            movie.published = uploadDate(random, m_referenceTime);
            movie.streams = streamsFor(random, Playability::Normal);
            // A chart lists movies in generation order, which movies() returns unchanged.
            chart.push_back(movie.id);
            m_videoIndex[movie.id] = m_videos.size();
            m_videos.push_back(std::move(movie));
        }
    }
}

void Catalogue::generateComments(Random& random)
{
    for (const auto& video : m_videos) {
        // Movies get 0–4 comments and other videos 0–30; no list is created for a video with none,
        // so comments() returns the shared empty list for it.
        const auto count = video.isMovie() ? random.between(0, 4) : random.between(0, 30);
        if (count == 0)
            continue;
        auto& list = m_comments[video.id];
        Date when = video.published;
        for (std::int64_t i = 0; i < count; ++i) {
            Comment comment;
            comment.id = randomToken(random, 16);
            comment.videoId = video.id;
            comment.author = m_users[random.below(m_users.size())].id;
            comment.text = random.pick(kCommentTexts);
            // Timestamps never decrease within a video and are clamped to the reference time, so
            // no comment lies in the future and replies follow their parent.
            when = std::min(when + std::chrono::seconds(random.between(60, 86400)), m_referenceTime);
            comment.published = when;
            // The parent id is copied before the comment is pushed into the list.
            const auto parent = comment.id;
            list.push_back(comment);
            // A quarter of the top-level comments get one to three replies.
            if (random.chance(0.25)) {
                for (std::int64_t r = random.between(1, 3); r > 0; --r) {
                    Comment reply;
                    reply.id = randomToken(random, 16);
                    reply.videoId = video.id;
                    reply.author = m_users[random.below(m_users.size())].id;
                    reply.text = random.pick(kReplyTexts);
                    reply.replyTo = parent;
                    when = std::min(when + std::chrono::seconds(random.between(30, 3600)), m_referenceTime);
                    reply.published = when;
                    list.push_back(std::move(reply));
                }
            }
        }
    }
}

void Catalogue::generateAccounts(Random& random)
{
    // Positions of non-movie videos; every generated list, recommendation and activity draws only
    // from these.
    std::vector<std::size_t> ordinary;
    for (std::size_t i = 0; i < m_videos.size(); ++i)
        if (!m_videos[i].isMovie())
            ordinary.push_back(i);

    // Movies count as uploads of their uploader too.
    for (const auto& video : m_videos)
        m_accounts[video.uploader].uploads.push_back(video.id);
    for (auto& user : m_users) {
        auto& uploads = m_accounts[user.id].uploads;
        // Uploads are sorted newest first by publication date.
        std::sort(uploads.begin(), uploads.end(), [&](const std::string& a, const std::string& b) {
            return this->video(a)->published > this->video(b)->published;
        });
        for (const auto& id : uploads)
            user.totalUploadViews += this->video(id)->viewCount;
    }

    // Draws distinct ordinary videos until count is reached, stamping each 10 minutes to 3 days
    // before the previous one, so the items come out newest first. The loop skips repeats, so
    // count must not exceed the number of ordinary videos (640); the largest request here is 75.
    auto listOf = [&](std::int64_t count, Date newest) {
        std::vector<ListItem> items;
        std::set<std::string> seen;
        Date when = newest;
        while (static_cast<std::int64_t>(items.size()) < count) {
            const auto& video = m_videos[ordinary[random.below(ordinary.size())]];
            if (!seen.insert(video.id).second)
                continue;
            when -= std::chrono::seconds(random.between(600, 86400 * 3));
            items.push_back({ randomToken(random, 22), video.id, when });
        }
        return items;
    };

    for (std::size_t u = 0; u < m_users.size(); ++u) {
        const auto& user = m_users[u];
        auto& account = m_accounts[user.id];
        const bool isDefault = u == 0;

        account.favorites = listOf(isDefault ? 30 : random.between(0, 40), m_referenceTime);
        account.watchLater = listOf(isDefault ? 60 : random.between(0, 10), m_referenceTime);
        // Watch later is stored oldest first, the reverse of the drawn order.
        std::reverse(account.watchLater.begin(), account.watchLater.end());
        account.watchHistory = listOf(isDefault ? 40 : random.between(0, 20), m_referenceTime);
        // Recommendations keep only the video ids and drop the item ids and dates.
        for (const auto& item : listOf(isDefault ? 45 : 10, m_referenceTime))
            account.recommendations.push_back(item.videoId);

        // The default account follows 60 channels, enough for three pages of subscriptions.
        std::vector<std::size_t> others;
        for (std::size_t o = 0; o < m_users.size(); ++o)
            if (o != u)
                others.push_back(o);
        // A Fisher–Yates shuffle of the other users; the first entries become the subscriptions.
        for (std::size_t i = others.size(); i > 1; --i)
            std::swap(others[i - 1], others[random.below(i)]);
        const auto subscriptionCount = isDefault ? 60 : random.between(0, 15);
        Date when = m_referenceTime;
        // Capped at the 63 other users, which leaves room for the default account's 60.
        for (std::int64_t i = 0; i < subscriptionCount && i < static_cast<std::int64_t>(others.size()); ++i) {
            when -= std::chrono::seconds(random.between(3600, 86400 * 20));
            account.subscriptions.push_back({ randomToken(random, 22), m_users[others[i]].id, when });
        }

        const auto playlistCount = isDefault ? 5 : random.between(1, 4);
        for (std::int64_t p = 0; p < playlistCount; ++p) {
            Playlist playlist;
            playlist.id = "PL" + hexToken(random, 16);
            playlist.owner = user.id;
            playlist.title = random.pick(kAdjectives) + " " + random.pick(kNouns) + (random.chance(0.4) ? " · " + random.pick(kPhrases) : "");
            playlist.summary = random.pick(kSentences);
            playlist.published = dateBefore(random, m_referenceTime, 24h * 400);
            // The default account's first playlist has 75 items, enough to page.
            playlist.items = listOf(isDefault && p == 0 ? 75 : random.between(3, 40), m_referenceTime);
            // Playlist items are stored oldest first.
            std::reverse(playlist.items.begin(), playlist.items.end());
            account.playlists.push_back(playlist.id);
            m_playlists.emplace(playlist.id, std::move(playlist));
        }

        // Every event type shows up for each account before the rest are drawn at random.
        const auto activityCount = isDefault ? 30 : random.between(8, 30);
        when = m_referenceTime;
        for (std::int64_t i = 0; i < activityCount; ++i) {
            Activity activity;
            activity.id = randomToken(random, 24);
            activity.author = user.id;
            activity.type = i < static_cast<std::int64_t>(kActivityTypes.size()) ? kActivityTypes[i] : random.pick(kActivityTypes);
            // A user without uploads gets a favorite event in place of an upload event, because
            // the upload branch below picks from account.uploads.
            if (activity.type == "video_uploaded" && account.uploads.empty())
                activity.type = "video_favorited";
            when -= std::chrono::seconds(random.between(600, 86400 * 2));
            activity.updated = when;
            if (activity.type == "user_subscription_added" || activity.type == "friend_added")
                activity.channel = m_users[others[random.below(others.size())]].id;
            else if (activity.type == "video_uploaded")
                activity.videoId = account.uploads[random.below(account.uploads.size())];
            else
                activity.videoId = m_videos[ordinary[random.below(ordinary.size())]].id;
            account.activities.push_back(std::move(activity));
        }
    }
}

// Checks the generated index first, then scans the web-only videos linearly; an unknown id returns
// null.
const Video* Catalogue::video(std::string_view id) const
{
    const auto found = m_videoIndex.find(std::string(id));
    if (found != m_videoIndex.end())
        return &m_videos[found->second];
    for (const auto& video : m_webOnlyVideos)
        if (video.id == id)
            return &video;
    return nullptr;
}

Video* Catalogue::video(std::string_view id)
{
    // Casting away const is sound here because this overload runs only on a non-const catalogue.
    return const_cast<Video*>(std::as_const(*this).video(id));
}

const User* Catalogue::user(std::string_view id) const
{
    const auto found = m_userIndex.find(std::string(id));
    return found == m_userIndex.end() ? nullptr : &m_users[found->second];
}

const Account* Catalogue::account(std::string_view user) const
{
    const auto found = m_accounts.find(user);
    return found == m_accounts.end() ? nullptr : &found->second;
}

Account* Catalogue::account(std::string_view user)
{
    return const_cast<Account*>(std::as_const(*this).account(user));
}

const Playlist* Catalogue::playlist(std::string_view id) const
{
    const auto found = m_playlists.find(id);
    return found == m_playlists.end() ? nullptr : &found->second;
}

Playlist* Catalogue::playlist(std::string_view id)
{
    return const_cast<Playlist*>(std::as_const(*this).playlist(id));
}

// Puts the id first in the owner's list, so the newest playlist leads. It creates an account for
// an unknown owner, and a stored playlist with the same id is replaced.
Playlist& Catalogue::addPlaylist(Playlist playlist)
{
    auto id = playlist.id;
    m_accounts[playlist.owner].playlists.insert(m_accounts[playlist.owner].playlists.begin(), id);
    return m_playlists.insert_or_assign(id, std::move(playlist)).first->second;
}

// An unknown id is ignored. The owner's list is updated before the map entry is erased, because
// the owner and id are read from that entry.
void Catalogue::removePlaylist(std::string_view id)
{
    const auto found = m_playlists.find(id);
    if (found == m_playlists.end())
        return;
    auto& owned = m_accounts[found->second.owner].playlists;
    std::erase(owned, found->second.id);
    m_playlists.erase(found);
}

const std::vector<Comment>& Catalogue::comments(std::string_view videoId) const
{
    // An empty list returned for videos without comments; its reference stays valid for the
    // program's lifetime.
    static const std::vector<Comment> none;
    const auto found = m_comments.find(videoId);
    return found == m_comments.end() ? none : found->second;
}

std::vector<Comment>& Catalogue::comments(std::string_view videoId)
{
    // Unlike the const overload, this creates an empty list for an unknown video so callers can
    // append to it.
    return m_comments[std::string(videoId)];
}

// Counts direct replies only, by a linear scan of the video's list; unknown videos give 0.
int Catalogue::replyCount(std::string_view videoId, std::string_view commentId) const
{
    int count = 0;
    for (const auto& comment : comments(videoId))
        count += comment.replyTo == commentId ? 1 : 0;
    return count;
}

// Returns the genre's chart in stored order; an unknown genre gives an empty vector.
std::vector<const Video*> Catalogue::movies(std::string_view genreCode) const
{
    std::vector<const Video*> chart;
    const auto found = m_charts.find(genreCode);
    if (found != m_charts.end())
        for (const auto& id : found->second)
            chart.push_back(video(id));
    return chart;
}

std::string Catalogue::makeIdentifier(std::string_view prefix)
{
    // The counter is incremented before use, so the first call mixes 1. Each call seeds its own
    // generator, so the identifiers repeat for the same seed and sequence of calls without
    // touching the world's draws.
    Random random(m_seed ^ Random::mix(++m_createdCount));
    return std::string(prefix) + randomToken(random, 16);
}

// Returns false for an unknown id. A duration of zero or less keeps the generated one, and
// web-only videos are covered too because video() also searches them.
bool Catalogue::setRealMedia(std::string_view videoId, int durationSeconds)
{
    auto* found = video(videoId);
    if (!found)
        return false;
    found->realMedia = true;
    if (durationSeconds > 0)
        found->durationSeconds = durationSeconds;
    return true;
}

// Changes only the first stream with a matching format; returns false when the video is unknown or
// lacks that format.
bool Catalogue::setStreamSize(std::string_view videoId, int itag, std::uint64_t bytes)
{
    auto* found = video(videoId);
    if (!found)
        return false;
    for (auto& stream : found->streams)
        if (stream.itag == itag) {
            stream.size = bytes;
            return true;
        }
    return false;
}

} // namespace sim
