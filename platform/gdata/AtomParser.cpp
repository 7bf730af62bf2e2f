/*
 * Turns an Atom feed or entry document into Feed and Entry objects in one streaming pass, without
 * building an XML tree. SaxReader gives libxml2 SAX2 callbacks and keeps two stacks: a Role for
 * each open element, and the open entries. start() picks each element's role from its parent's
 * through childRole(), which also copies attributes into the current Feed or Entry; end() stores
 * the text captured for text roles. An Ignored element makes its whole subtree Ignored. Finished
 * entries go to the feed, to the enclosing link or to the root result, and parse() reports the
 * first failure, ill-formed XML or missing content.
 */
#include "platform/gdata/AtomParser.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/gdata/Namespaces.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <charconv>
#include <cstring>
#include <mutex>

namespace platform::gdata {

namespace {

// Durations beyond this (about 31 years) are not sensible and read as absent.
constexpr std::int64_t kMaxDurationSeconds = 1'000'000'000;
// Wider thumbnails read as having no width; the limit also keeps the value within int when it is
// stored.
constexpr std::int64_t kMaxThumbnailWidth = 100'000;

// Other covers elements with no namespace and any namespace this reader does not know.
enum class Ns { Other, Atom, OpenSearch, Media, GData, YouTube };

// What an open element is, which decides what its children are and what its end does.
enum class Role {
    Ignored, // anything this client does not read, with its whole subtree
    Feed,
    FeedLink,
    FeedTotalResults,
    FeedStartIndex,
    FeedItemsPerPage,
    FeedId,
    FeedTitle,
    Entry,
    EntryId,
    EntryTitle,
    EntrySummary,
    EntryContent,
    EntryPublished,
    EntryUpdated,
    EntryLink,
    Author,
    AuthorName,
    AuthorUri,
    Comments,
    MediaGroup,
    Credit,
    MediaDescription,
    Uploaded,
    VideoId,
    FirstName,
    LastName,
    Username,
    CountHint,
    UserEventType,
};

// The roles whose text is collected into m_text between start() and end(); no other role captures
// text.
bool capturesText(Role role)
{
    switch (role) {
    case Role::FeedTotalResults:
    case Role::FeedStartIndex:
    case Role::FeedItemsPerPage:
    case Role::FeedId:
    case Role::FeedTitle:
    case Role::EntryId:
    case Role::EntryTitle:
    case Role::EntrySummary:
    case Role::EntryContent:
    case Role::EntryPublished:
    case Role::EntryUpdated:
    case Role::AuthorName:
    case Role::AuthorUri:
    case Role::Credit:
    case Role::MediaDescription:
    case Role::Uploaded:
    case Role::VideoId:
    case Role::FirstName:
    case Role::LastName:
    case Role::Username:
    case Role::CountHint:
    case Role::UserEventType:
        return true;
    default:
        return false;
    }
}

// Compares the full URI; a null URI, meaning no namespace, is Other.
Ns namespaceOf(const xmlChar* uri)
{
    if (!uri)
        return Ns::Other;
    const char* text = reinterpret_cast<const char*>(uri);
    if (!std::strcmp(text, kAtomNamespace))
        return Ns::Atom;
    if (!std::strcmp(text, kYouTubeNamespace))
        return Ns::YouTube;
    if (!std::strcmp(text, kMediaNamespace))
        return Ns::Media;
    if (!std::strcmp(text, kGDataNamespace))
        return Ns::GData;
    if (!std::strcmp(text, kOpenSearchNamespace))
        return Ns::OpenSearch;
    return Ns::Other;
}

bool is(const xmlChar* name, const char* literal)
{
    return !std::strcmp(reinterpret_cast<const char*>(name), literal);
}

// A non-negative whole number up to max; anything else (signs, fractions, overflow,
// words) is absent.
std::optional<std::int64_t> parseNumber(std::string_view text, std::int64_t max)
{
    text = trimmedView(text);
    // The first character must be a digit, so "+5", "-1" and an empty string are absent.
    // from_chars must then use every character, so "12.5" and "12 items" are absent, and a number
    // too big for int64 fails with an error.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// A count above Entry::kMaxCount reads as absent, just like a malformed one.
std::optional<std::int64_t> parseCount(std::string_view text)
{
    return parseNumber(text, Entry::kMaxCount);
}

// Cuts text to at most max bytes without splitting a UTF-8 sequence.
void cutAtCharacter(std::string& text, std::size_t max)
{
    if (text.size() <= max)
        return;
    std::size_t end = max;
    // Steps back over UTF-8 continuation bytes so the cut falls before the sequence that crosses
    // max. With max 4 and the bytes a b c C3 A9, text[4] is A9, end becomes 3, and the two-byte
    // character is dropped whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// One attribute of SAX2's startElementNs: localname, prefix, URI, value, end.
struct Attributes {
    // attributeCount from the callback; values holds five pointers for each attribute.
    int count;
    const xmlChar** values;

    // The value of the attribute with that local name (and namespace, when given), or
    // nothing. Without entity substitution the parser hands "&" on as "&#38;"; no other
    // reference can reach here because documents with a DTD are refused.
    std::optional<std::string> get(const char* name, Ns ns = Ns::Other) const
    {
        for (int i = 0; i < count; ++i) {
            const xmlChar** attribute = values + i * 5;
            if (!is(attribute[0], name))
                continue;
            // When a namespace is given the attribute must carry it. Without one, only an
            // attribute with a null URI matches, that is an unprefixed one.
            if (ns != Ns::Other && namespaceOf(attribute[2]) != ns)
                continue;
            if (ns == Ns::Other && attribute[2] != nullptr)
                continue;
            // The value is not null-terminated; it runs from attribute[3] up to the end pointer in
            // attribute[4].
            const std::string_view raw(reinterpret_cast<const char*>(attribute[3]), static_cast<std::size_t>(attribute[4] - attribute[3]));
            std::string value;
            value.reserve(raw.size());
            for (std::size_t at = 0; at < raw.size();) {
                // Example: a raw value a&#38;b becomes a&b; every other byte is copied as it is.
                if (raw.compare(at, 5, "&#38;") == 0) {
                    value += '&';
                    at += 5;
                } else {
                    value += raw[at++];
                }
            }
            // Attribute values are held to the same byte limit as element text.
            cutAtCharacter(value, AtomParser::kMaxTextBytes);
            return value;
        }
        return std::nullopt;
    }
    // An absent attribute reads as an empty string.
    std::string text(const char* name, Ns ns = Ns::Other) const { return get(name, ns).value_or(std::string()); }
};

enum class Expect { Feed, Entry };

class SaxReader {
public:
    explicit SaxReader(Expect expect) : m_expect(expect) {}

    Status parse(std::string_view xml);

    std::shared_ptr<Feed> feed() { return m_feed; }
    std::shared_ptr<Entry> entry() { return m_rootEntry; }

private:
    // The two flags let only the first credit, and only the first feedLink inside comments, count
    // for this entry; nested entries keep their own flags.
    struct OpenEntry {
        std::shared_ptr<Entry> entry;
        bool firstCreditSeen { false };
        bool commentsLinkSeen { false };
        bool inlineInLink { false }; // the entry sits in its parent's last link
    };

    static void onStartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
        const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void onEndElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri);
    static void onCharacters(void* context, const xmlChar* text, int length);
    static void onInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId);
    // Swallows libxml2's structured errors so none are printed; parse() reads the outcome from the
    // context afterwards.
    static void onStructuredError(void*, xmlErrorPtr) { }

    void start(const xmlChar* localname, const xmlChar* uri, const Attributes&);
    void end();
    Role childRole(Role parent, Ns ns, const xmlChar* name, const Attributes&);
    void fail(std::string message);
    Entry& currentEntry() { return *m_entries.back().entry; }

    const Expect m_expect;
    xmlParserCtxtPtr m_context { nullptr };
    // One role for each element that start() accepted, pushed there and popped in end().
    std::vector<Role> m_roles;
    // The entries being read, innermost last; currentEntry() is the one that entry-level roles
    // write to.
    std::vector<OpenEntry> m_entries;
    std::shared_ptr<Feed> m_feed;
    std::shared_ptr<Entry> m_rootEntry;
    // Counts every entry opened, inline ones included, against AtomParser::kMaxEntries.
    std::size_t m_entryCount { 0 };
    std::string m_text;
    bool m_capturing { false };
    std::string m_failure;
};

// Only the first message is kept; stopping the parser ends the callbacks for this document.
void SaxReader::fail(std::string message)
{
    if (m_failure.empty())
        m_failure = std::move(message);
    xmlStopParser(m_context);
}

void SaxReader::onInternalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // The service never sends a DTD; one here is an attack (external entities, entity
    // expansion) or not a feed at all (an HTML page).
    static_cast<SaxReader*>(context)->fail("The document declares a DTD.");
}

void SaxReader::onStartElement(void* context, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
    int attributeCount, int, const xmlChar** attributes)
{
    auto& reader = *static_cast<SaxReader*>(context);
    reader.start(localname, uri, Attributes { attributeCount, attributes });
}

void SaxReader::onEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<SaxReader*>(context)->end();
}

void SaxReader::onCharacters(void* context, const xmlChar* text, int length)
{
    auto& reader = *static_cast<SaxReader*>(context);
    // Text is appended only while a text role is open, and appending stops once m_text passes
    // kMaxTextBytes. The chunk that crosses the limit is kept whole, and end() cuts it back at a
    // character boundary.
    if (!reader.m_capturing || reader.m_text.size() > AtomParser::kMaxTextBytes)
        return;
    reader.m_text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// Elements whose data sits in attributes (links, categories, thumbnails, statistics, ratings,
// durations) are copied into the Feed or Entry here, at their start. Most of them then return
// Ignored, because none of their children are read.
Role SaxReader::childRole(Role parent, Ns ns, const xmlChar* name, const Attributes& attributes)
{
    switch (parent) {
    case Role::Feed:
        if (ns == Ns::Atom) {
            if (is(name, "entry"))
                return Role::Entry;
            if (is(name, "link")) {
                // The link is recorded at once from its attributes; none of a FeedLink's children
                // are read.
                m_feed->addLink(Link { attributes.text("rel"), attributes.text("type"), attributes.text("href"), nullptr });
                return Role::FeedLink;
            }
            if (is(name, "id"))
                return Role::FeedId;
            if (is(name, "title"))
                return Role::FeedTitle;
            if (is(name, "category")) {
                // Only a category in the kind scheme sets the kind; other categories are skipped.
                if (attributes.text("scheme") == kKindScheme)
                    m_feed->setKind(kindFromTerm(attributes.text("term")));
                return Role::Ignored;
            }
        } else if (ns == Ns::OpenSearch) {
            if (is(name, "totalResults"))
                return Role::FeedTotalResults;
            if (is(name, "startIndex"))
                return Role::FeedStartIndex;
            if (is(name, "itemsPerPage"))
                return Role::FeedItemsPerPage;
        }
        return Role::Ignored;

    case Role::Entry: {
        Entry& entry = currentEntry();
        switch (ns) {
        case Ns::Atom:
            if (is(name, "id"))
                return Role::EntryId;
            if (is(name, "title"))
                return Role::EntryTitle;
            if (is(name, "summary"))
                return Role::EntrySummary;
            if (is(name, "content")) {
                // Without a src attribute the content source stays as it was; the element's text
                // is captured either way.
                if (auto source = attributes.get("src"))
                    entry.setContentSource(std::move(*source));
                return Role::EntryContent;
            }
            if (is(name, "published"))
                return Role::EntryPublished;
            if (is(name, "updated"))
                return Role::EntryUpdated;
            if (is(name, "link")) {
                entry.addLink(Link { attributes.text("rel"), attributes.text("type"), attributes.text("href"), nullptr });
                return Role::EntryLink;
            }
            if (is(name, "author")) {
                // An empty Person is added now, so that AuthorName and AuthorUri, which end later,
                // fill authors.back().
                entry.addAuthor(Person {});
                return Role::Author;
            }
            if (is(name, "category")) {
                if (attributes.text("scheme") == kKindScheme)
                    entry.setKind(kindFromTerm(attributes.text("term")));
            }
            return Role::Ignored;
        case Ns::GData:
            if (is(name, "comments"))
                return Role::Comments;
            if (is(name, "feedLink")) {
                entry.addFeedLink(FeedLink { attributes.text("rel"), attributes.text("href"), parseCount(attributes.text("countHint")) });
            }
            return Role::Ignored;
        case Ns::Media:
            if (is(name, "group"))
                return Role::MediaGroup;
            // Outside a media group only the first thumbnail URL is kept; later ones find it
            // already set.
            if (is(name, "thumbnail") && entry.thumbnailURL().empty())
                entry.setThumbnailURL(attributes.text("url"));
            return Role::Ignored;
        case Ns::YouTube:
            // Each count attribute that is missing or malformed is stored as absent.
            if (is(name, "statistics")) {
                entry.setViewCount(parseCount(attributes.text("viewCount")));
                entry.setSubscriberCount(parseCount(attributes.text("subscriberCount")));
                entry.setTotalUploadViews(parseCount(attributes.text("totalUploadViews")));
            } else if (is(name, "channelStatistics")) {
                entry.setChannelSubscriberCount(parseCount(attributes.text("subscriberCount")));
                entry.setChannelViewCount(parseCount(attributes.text("viewCount")));
            } else if (is(name, "rating")) {
                entry.setLikes(parseCount(attributes.text("numLikes")));
                entry.setDislikes(parseCount(attributes.text("numDislikes")));
                entry.setRatingValue(attributes.text("value"));
            } else if (is(name, "firstName")) {
                return Role::FirstName;
            } else if (is(name, "lastName")) {
                return Role::LastName;
            } else if (is(name, "username")) {
                return Role::Username;
            } else if (is(name, "countHint")) {
                return Role::CountHint;
            } else if (is(name, "userEventType")) {
                return Role::UserEventType;
            }
            return Role::Ignored;
        default:
            return Role::Ignored;
        }
    }

    case Role::EntryLink:
        // An activity's "#video" link holds the video entry itself.
        if (ns == Ns::Atom && is(name, "entry"))
            return Role::Entry;
        return Role::Ignored;

    case Role::Author:
        if (ns == Ns::Atom && is(name, "name"))
            return Role::AuthorName;
        if (ns == Ns::Atom && is(name, "uri"))
            return Role::AuthorUri;
        return Role::Ignored;

    case Role::Comments:
        // Only the first feedLink inside comments gives the comments feed URL.
        if (ns == Ns::GData && is(name, "feedLink") && !m_entries.back().commentsLinkSeen) {
            m_entries.back().commentsLinkSeen = true;
            currentEntry().setCommentsFeedURL(attributes.text("href"));
        }
        return Role::Ignored;

    case Role::MediaGroup: {
        Entry& entry = currentEntry();
        if (ns == Ns::Media) {
            if (is(name, "thumbnail")) {
                // A thumbnail without a usable width is still added, with no width.
                const auto width = parseNumber(attributes.text("width"), kMaxThumbnailWidth);
                entry.addThumbnail(Thumbnail { attributes.text("url"), width ? std::optional<int>(static_cast<int>(*width)) : std::nullopt });
                return Role::Ignored;
            }
            if (is(name, "credit")) {
                // Later credits become Ignored, so neither their display name nor their text
                // replaces the first.
                if (m_entries.back().firstCreditSeen)
                    return Role::Ignored;
                m_entries.back().firstCreditSeen = true;
                // The display name is an attribute in the YouTube namespace on an element in the
                // Media namespace.
                entry.setUploaderDisplayName(attributes.text("display", Ns::YouTube));
                return Role::Credit;
            }
            if (is(name, "description"))
                return Role::MediaDescription;
        } else if (ns == Ns::YouTube) {
            if (is(name, "duration")) {
                // A duration beyond kMaxDurationSeconds, or a malformed one, is stored as absent.
                entry.setDurationSeconds(parseNumber(attributes.text("seconds"), kMaxDurationSeconds));
                return Role::Ignored;
            }
            if (is(name, "uploaded"))
                return Role::Uploaded;
            if (is(name, "videoid"))
                return Role::VideoId;
        }
        return Role::Ignored;
    }

    default:
        return Role::Ignored;
    }
}

void SaxReader::start(const xmlChar* localname, const xmlChar* uri, const Attributes& attributes)
{
    const Ns ns = namespaceOf(uri);
    Role role = Role::Ignored;
    // The first element must be the root the caller asked for; any other element stops the parse
    // with nothing pushed.
    if (m_roles.empty()) {
        const bool feed = ns == Ns::Atom && is(localname, "feed");
        const bool entry = ns == Ns::Atom && is(localname, "entry");
        if (m_expect == Expect::Feed && feed) {
            m_feed = std::make_shared<Feed>();
            m_feed->setETag(attributes.text("etag", Ns::GData));
            role = Role::Feed;
        } else if (m_expect == Expect::Entry && entry) {
            role = Role::Entry;
        } else {
            fail(m_expect == Expect::Feed ? "The document is not an Atom feed." : "The document is not an Atom entry.");
            return;
        }
    } else {
        const Role parent = m_roles.back();
        // Ignored passes to every descendant without a call to childRole(), so nothing inside an
        // unread element is read.
        role = parent == Role::Ignored ? Role::Ignored : childRole(parent, ns, localname, attributes);
    }

    if (role == Role::Entry) {
        // The count is checked before the entry is pushed, so the limit covers nested entries as
        // well.
        if (++m_entryCount > AtomParser::kMaxEntries) {
            fail("The feed has too many entries.");
            return;
        }
        // An entry whose parent role is EntryLink is inline: when it ends it goes into that link
        // rather than into the feed.
        const bool inlineInLink = !m_roles.empty() && m_roles.back() == Role::EntryLink;
        m_entries.push_back(OpenEntry { std::make_shared<Entry>(), false, false, inlineInLink });
        m_entries.back().entry->setETag(attributes.text("etag", Ns::GData));
    }
    m_roles.push_back(role);
    if (capturesText(role)) {
        // Opening a text role clears m_text, so the text collected starts with this element.
        m_capturing = true;
        m_text.clear();
    }
}

void SaxReader::end()
{
    // An empty stack means no start() pushed a role to pop.
    if (m_roles.empty())
        return;
    const Role role = m_roles.back();
    m_roles.pop_back();
    if (capturesText(role)) {
        m_capturing = false;
        // m_text may run up to one chunk past the limit (see onCharacters()), so it is cut before
        // use.
        cutAtCharacter(m_text, AtomParser::kMaxTextBytes);
    }

    switch (role) {
    case Role::FeedTotalResults:
        // Counts go through parseCount(), so a non-numeric or too-large value is stored as absent.
        m_feed->setTotalResults(parseCount(m_text));
        break;
    case Role::FeedStartIndex:
        m_feed->setStartIndex(parseCount(m_text));
        break;
    case Role::FeedItemsPerPage:
        m_feed->setItemsPerPage(parseCount(m_text));
        break;
    case Role::FeedId:
        m_feed->setIdentifier(std::move(m_text));
        break;
    case Role::FeedTitle:
        m_feed->setTitle(std::move(m_text));
        break;
    case Role::EntryId:
        // Here and in the other trimmedView() cases the text is stored without its surrounding
        // whitespace; the std::move() cases keep it as it came.
        currentEntry().setIdentifier(std::string(trimmedView(m_text)));
        break;
    case Role::EntryTitle:
        currentEntry().setTitle(std::move(m_text));
        break;
    case Role::EntrySummary:
        currentEntry().setSummary(std::move(m_text));
        break;
    case Role::EntryContent:
        currentEntry().setContent(std::move(m_text));
        break;
    case Role::EntryPublished:
        currentEntry().setPublished(std::string(trimmedView(m_text)));
        break;
    case Role::EntryUpdated:
        currentEntry().setUpdated(std::string(trimmedView(m_text)));
        break;
    case Role::AuthorName:
    case Role::AuthorUri: {
        // Author is always open around these: its Person was added at its start.
        auto& authors = currentEntry().mutableAuthors();
        (role == Role::AuthorName ? authors.back().name : authors.back().uri) = std::string(trimmedView(m_text));
        break;
    }
    case Role::Credit:
        currentEntry().setUploaderUserID(std::string(trimmedView(m_text)));
        break;
    case Role::MediaDescription:
        currentEntry().setVideoDescription(std::move(m_text));
        break;
    case Role::Uploaded:
        currentEntry().setUploaded(std::string(trimmedView(m_text)));
        break;
    case Role::VideoId:
        currentEntry().setVideoID(std::string(trimmedView(m_text)));
        break;
    case Role::FirstName:
        currentEntry().setFirstName(std::move(m_text));
        break;
    case Role::LastName:
        currentEntry().setLastName(std::move(m_text));
        break;
    case Role::Username:
        currentEntry().setUsername(std::string(trimmedView(m_text)));
        break;
    case Role::CountHint:
        currentEntry().setCountHint(parseCount(m_text));
        break;
    case Role::UserEventType:
        currentEntry().setUserEventType(std::string(trimmedView(m_text)));
        break;
    case Role::Entry: {
        // The finished entry leaves the stack first, so currentEntry() below is its parent.
        OpenEntry finished = std::move(m_entries.back());
        m_entries.pop_back();
        // An inline entry goes into its parent's last link. A top-level entry goes into the feed;
        // when a single entry is parsed there is no feed, so it becomes the result.
        if (finished.inlineInLink && !m_entries.empty()) {
            auto& links = currentEntry().mutableLinks();
            // The entry fills the parent's last link unless that link already holds one; a second
            // inline entry in the same link is dropped.
            if (!links.empty() && !links.back().inlineEntry)
                links.back().inlineEntry = std::move(finished.entry);
        } else if (m_feed) {
            m_feed->addEntry(std::move(finished.entry));
        } else {
            m_rootEntry = std::move(finished.entry);
        }
        break;
    }
    default:
        break;
    }
    // The end of every element empties m_text, whatever its role.
    m_text.clear();
}

Status SaxReader::parse(std::string_view xml)
{
    static std::once_flag once;
    // libxml2 is initialised once per process, by whichever thread parses first.
    std::call_once(once, [] { xmlInitParser(); });

    // Size and emptiness are checked before a parser is made; only the too-large case uses code 2.
    if (xml.size() > AtomParser::kMaxDocumentBytes)
        return Error(kParseErrorDomain, 2, "The document is too large.");
    if (xml.empty())
        return Error(kParseErrorDomain, 1, "The document is empty.");

    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
        xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())), xmlFreeParserCtxt);
    if (!context)
        return Error(kParseErrorDomain, 1, "The parser could not be created.");
    m_context = context.get();
    xmlCtxtUseOptions(m_context, kSafeXmlParseOptions);

    xmlSAXHandler handler {};
    // The SAX2 magic makes libxml2 call the namespace-aware startElementNs and endElementNs, which
    // receive each element's local name and URI.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    // CDATA sections are captured like ordinary text.
    handler.cdataBlock = onCharacters;
    // internalSubset is called when a DOCTYPE is read, so any DTD fails the parse.
    handler.internalSubset = onInternalSubset;
    handler.serror = onStructuredError;

    // The context owns its handler block; ours stands in for the parse and the context's
    // own is put back before it is freed.
    xmlSAXHandlerPtr ownHandler = m_context->sax;
    m_context->sax = &handler;
    // userData is the context each callback receives, which here is the reader.
    m_context->userData = this;
    xmlParseDocument(m_context);
    // With the context's own pointers restored, xmlFreeParserCtxt frees its own handler block and
    // not the one on this stack.
    m_context->sax = ownHandler;
    m_context->userData = m_context;
    // wellFormed is read before the context is freed.
    const bool wellFormed = m_context->wellFormed != 0;
    if (m_context->myDoc) {
        // Any document libxml2 built is freed here, since the reader keeps no tree.
        xmlFreeDoc(m_context->myDoc);
        m_context->myDoc = nullptr;
    }
    // Cleared so that no later fail() can reach the freed context.
    m_context = nullptr;

    // A message from fail() is reported in preference to the general errors below.
    if (!m_failure.empty())
        return Error(kParseErrorDomain, 1, m_failure);
    if (!wellFormed)
        return Error(kParseErrorDomain, 1, "The document is not well-formed XML.");
    if (m_expect == Expect::Feed ? !m_feed : !m_rootEntry)
        return Error(kParseErrorDomain, 1, "The document holds no Atom content.");
    return success();
}

} // namespace

Result<std::shared_ptr<Feed>> AtomParser::parseFeed(std::string_view xml)
{
    // A reader is made for each call, so no state carries from one document to the next.
    SaxReader reader(Expect::Feed);
    if (auto status = reader.parse(xml); !status)
        return status.error();
    return reader.feed();
}

Result<std::shared_ptr<Entry>> AtomParser::parseEntry(std::string_view xml)
{
    // With an entry expected at the root there is no feed, so the root entry ends up in
    // m_rootEntry.
    SaxReader reader(Expect::Entry);
    if (auto status = reader.parse(xml); !status)
        return status.error();
    return reader.entry();
}

} // namespace platform::gdata
