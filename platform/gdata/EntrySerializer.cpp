/*
 * Builds the Atom document posted for an entry, using libxml2's text writer over an in-memory
 * buffer. serialize first refuses an entry without a kind or with NUL characters in its text. It
 * then writes the root element, the namespace declarations, the kind category and the children the
 * kind calls for. The local Writer wrapper records whether any writer call failed, so success is
 * checked once at the end. The buffer is read only after the writer has been freed.
 */
#include "platform/gdata/EntrySerializer.h"

#include "platform/gdata/Namespaces.h"

#include <libxml/xmlwriter.h>

#include <memory>

namespace platform::gdata {

namespace {

// Deleters let unique_ptr release the libxml2 objects on every early return.
struct BufferDeleter {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
struct WriterDeleter {
    void operator()(xmlTextWriter* writer) const { xmlFreeTextWriter(writer); }
};

// Reinterprets the bytes as xmlChar for libxml2's signatures; no encoding conversion happens.
const xmlChar* x(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Collects the writer's return codes: any negative one fails the whole document.
class Writer {
public:
    explicit Writer(xmlTextWriterPtr writer) : m_writer(writer) {}
    bool ok() const { return m_ok; }

    void startDocument() { check(xmlTextWriterStartDocument(m_writer, nullptr, "UTF-8", nullptr)); }
    void endDocument() { check(xmlTextWriterEndDocument(m_writer)); }
    void start(const char* prefix, const char* name) { check(xmlTextWriterStartElementNS(m_writer, prefix ? x(prefix) : nullptr, x(name), nullptr)); }
    void end() { check(xmlTextWriterEndElement(m_writer)); }
    void attribute(const char* name, const std::string& value) { check(xmlTextWriterWriteAttribute(m_writer, x(name), x(value.c_str()))); }
    void text(const std::string& value) { check(xmlTextWriterWriteString(m_writer, x(value.c_str()))); }
    void element(const char* prefix, const char* name, const std::string& value)
    {
        start(prefix, name);
        text(value);
        end();
    }

private:
    // Sticky failure: once one call returns a negative code, later calls still run but ok() stays
    // false.
    void check(int result) { m_ok = m_ok && result >= 0; }

    xmlTextWriterPtr m_writer;
    bool m_ok { true };
};

// Text with a NUL inside cannot be written as C strings and is not valid XML anyway.
bool hasNul(const Entry& entry)
{
    // Covers every string field any branch of serialize writes, plus all three link fields.
    for (const std::string* text : { &entry.title(), &entry.summary(), &entry.content(), &entry.videoID(), &entry.username(), &entry.ratingValue() }) {
        if (text->find('\0') != std::string::npos)
            return true;
    }
    for (const auto& link : entry.links()) {
        if (link.rel.find('\0') != std::string::npos || link.href.find('\0') != std::string::npos || link.type.find('\0') != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

Result<std::string> EntrySerializer::serialize(const Entry& entry)
{
    if (entry.kind() == EntryKind::Unknown)
        return Error(kRequestErrorDomain, 1, "An entry without a kind cannot be posted.");
    if (hasNul(entry))
        return Error(kRequestErrorDomain, 1, "The entry holds a NUL character.");

    // The buffer is declared before the writer, so it is destroyed after it; the writer can still
    // flush into the buffer when it is freed.
    std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
    if (!buffer)
        return Error(kRequestErrorDomain, 1, "Out of memory.");
    std::unique_ptr<xmlTextWriter, WriterDeleter> textWriter(xmlNewTextWriterMemory(buffer.get(), 0));
    if (!textWriter)
        return Error(kRequestErrorDomain, 1, "Out of memory.");

    Writer writer(textWriter.get());
    writer.startDocument();
    writer.start(nullptr, "entry");
    // The root has no prefix, so the default xmlns places it in the Atom namespace; the other
    // prefixes used below (gd, media, yt) are declared here as plain attributes.
    writer.attribute("xmlns", kAtomNamespace);
    writer.attribute("xmlns:gd", kGDataNamespace);
    writer.attribute("xmlns:media", kMediaNamespace);
    writer.attribute("xmlns:yt", kYouTubeNamespace);

    writer.start(nullptr, "category");
    writer.attribute("scheme", kKindScheme);
    // For example, a Rating entry gets the term kSchemaRoot + "#rating".
    writer.attribute("term", kindTerm(entry.kind()));
    writer.end();

    switch (entry.kind()) {
    case EntryKind::Comment:
        writer.element(nullptr, "content", entry.content());
        // Only in-reply-to links are posted; other links the entry holds, such as edit links, are
        // skipped.
        for (const auto& link : entry.links()) {
            if (link.rel != kInReplyToRel)
                continue;
            writer.start(nullptr, "link");
            writer.attribute("rel", link.rel);
            // An in-reply-to link with an empty type is written as an Atom link type.
            writer.attribute("type", link.type.empty() ? std::string("application/atom+xml") : link.type);
            writer.attribute("href", link.href);
            writer.end();
        }
        break;
    case EntryKind::Rating:
        writer.start("yt", "rating");
        // The value is written as given, without checking it.
        writer.attribute("value", entry.ratingValue());
        writer.end();
        break;
    case EntryKind::Playlist:
        // A playlist always gets a title element, even an empty one; the summary is written only
        // when set.
        writer.element(nullptr, "title", entry.title());
        if (!entry.summary().empty())
            writer.element(nullptr, "summary", entry.summary());
        break;
    case EntryKind::Video:
        writer.start("media", "group");
        writer.element("yt", "videoid", entry.videoID());
        writer.end();
        break;
    case EntryKind::Subscription:
        writer.element("yt", "username", entry.username());
        break;
    // Covers Channel, UserProfile, PlaylistLink and UserEvent; empty title and content are left
    // out, so the entry may hold only its category.
    default:
        if (!entry.title().empty())
            writer.element(nullptr, "title", entry.title());
        if (!entry.content().empty())
            writer.element(nullptr, "content", entry.content());
        break;
    }

    writer.end();
    writer.endDocument();
    // Checked before the buffer is read, so a partly written document is never returned.
    if (!writer.ok())
        return Error(kRequestErrorDomain, 1, "The entry could not be written (is its text UTF-8?).");
    // The buffer is read only after this reset; before it, output may still sit in the writer.
    textWriter.reset(); // flushes into the buffer
    // The length is passed explicitly instead of relying on a terminating NUL.
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

} // namespace platform::gdata
