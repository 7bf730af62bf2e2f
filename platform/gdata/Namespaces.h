#pragma once

namespace platform::gdata {

// The XML namespaces of the service's Atom documents (GData version 2).
inline constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
inline constexpr const char* kOpenSearchNamespace = "http://a9.com/-/spec/opensearch/1.1/";
inline constexpr const char* kMediaNamespace = "http://search.yahoo.com/mrss/";
inline constexpr const char* kGDataNamespace = "http://schemas.google.com/g/2005";
inline constexpr const char* kYouTubeNamespace = "http://gdata.youtube.com/schemas/2007";
inline constexpr const char* kAppNamespace = "http://www.w3.org/2007/app";

// The scheme of the category that names an entry's kind; its term is the schema root,
// "#" and the kind ("http://gdata.youtube.com/schemas/2007#video").
inline constexpr const char* kKindScheme = "http://schemas.google.com/g/2005#kind";
// Kinds, link relations and feed-link relations of the service are this root, "#" and a name.
inline constexpr const char* kSchemaRoot = "http://gdata.youtube.com/schemas/2007";

// Relations read by the client.
inline constexpr const char* kNextRel = "next";
inline constexpr const char* kEditRel = "edit";
inline constexpr const char* kVideoRel = "http://gdata.youtube.com/schemas/2007#video";
inline constexpr const char* kInReplyToRel = "http://gdata.youtube.com/schemas/2007#in-reply-to";
inline constexpr const char* kUserUploadsRel = "http://gdata.youtube.com/schemas/2007#user.uploads";

} // namespace platform::gdata
