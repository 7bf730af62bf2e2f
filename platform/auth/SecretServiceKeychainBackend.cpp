/*
 * Stores, looks up and deletes text secrets in the desktop keyring through libsecret's synchronous
 * calls. Each secret is keyed by one string attribute, "item", under a fixed schema. store() and
 * remove() go through libsecret's password helpers with that same schema, while find() opens its
 * own service connection and searches with it, so all three reach the same items. probe() first
 * checks for a reachable session bus, then opens a session to tell a missing keyring apart from a
 * failing one. Every GLib error is wrapped in one error domain and returned as a Result or Status.
 */
#include "platform/auth/SecretServiceKeychainBackend.h"

#include <cstdlib>
#include <filesystem>
#include <libsecret/secret.h>
#include <memory>

namespace platform::auth {

namespace {

// Error domain used for every failure this backend reports, whether it comes from GLib or from its
// own checks.
constexpr const char* kSecretServiceKeychainBackendDomain = "Keychain";

// Built once, on first use. The single string attribute "item" is what every search, store and
// clear matches on; the zeroed attribute slots after it end the list.
const SecretSchema* schema()
{
    static const SecretSchema kSchema = [] {
        SecretSchema schema {};
        schema.name = "app.kinora.Keychain";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = { "item", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return schema;
    }();
    return &kSchema;
}

// These RAII owners for GLib objects free them on every early return below.
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, GErrorDeleter>;

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ServicePointer = std::unique_ptr<SecretService, ObjectDeleter>;

// g_list_free_full drops each SecretItem that the search returned as well as the list nodes.
struct ItemListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// Accepts a null GError, giving code 0 and the bare text. For example, "The keyring cannot be
// reached" with the message "X" becomes "The keyring cannot be reached: X".
Error keyringError(const std::string& what, GError* error)
{
    return Error(kSecretServiceKeychainBackendDomain, error ? error->code : 0, what + (error ? std::string(": ") + error->message : std::string()));
}

// A session bus we can reach without starting one (glib would otherwise try to
// autolaunch a bus through X11).
bool hasSessionBus()
{
    // A bus address that is set and non-empty counts as reachable without connecting.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ignored;
        // Otherwise the socket $XDG_RUNTIME_DIR/bus must exist. A filesystem error counts as
        // absent instead of throwing.
        return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
    }
    return false;
}

// The returned pointer holds the one reference, which its deleter drops. A null service with a
// null error still yields an Error with code 0.
Result<ServicePointer> openService()
{
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    // Owning the GError before the check frees it on both paths.
    ErrorPointer error(raw);
    if (!service)
        return keyringError("The keyring cannot be reached", error.get());
    return ServicePointer(service);
}

} // namespace

Result<SecretServiceKeychainBackend::Availability> SecretServiceKeychainBackend::probe()
{
    // With no bus, no connection is attempted.
    if (!hasSessionBus())
        return Availability::NoKeyring;
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorPointer error(raw);
    if (service) {
        // Only reachability is tested, so the reference is dropped at once.
        g_object_unref(service);
        return Availability::Available;
    }
    // Nobody owns or can activate the service name, or the bus itself is gone.
    if (error && ((error->domain == G_DBUS_ERROR && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
                                                      || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || error->code == G_DBUS_ERROR_FILE_NOT_FOUND))
                     || error->domain == G_IO_ERROR))
        return Availability::NoKeyring;
    // Any other outcome, including a null error, is a failure of a service that does exist.
    return keyringError("The keyring refused to open a session", error.get());
}

// One call both unlocks and loads secrets. Only the first match is read, so duplicates under one
// name resolve to whichever item libsecret lists first.
Result<std::optional<std::string>> SecretServiceKeychainBackend::find(const std::string& itemName)
{
    auto service = openService();
    if (!service)
        return service.error();
    // The table neither copies nor frees its keys and values, so itemName must outlive the search.
    std::unique_ptr<GHashTable, HashTableDeleter> attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("item"), const_cast<char*>(itemName.c_str()));

    GError* raw = nullptr;
    std::unique_ptr<GList, ItemListDeleter> items(secret_service_search_sync(service->get(), schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw));
    ErrorPointer error(raw);
    if (error)
        return keyringError("The keyring refused the search", error.get());
    // An empty GList is a null pointer: no item under this name gives an empty optional, not an
    // error.
    if (!items)
        return std::optional<std::string> {};
    auto* item = static_cast<SecretItem*>(items->data);
    // Still locked after the unlock request means no unlock took place.
    if (secret_item_get_locked(item))
        return Error(kSecretServiceKeychainBackendDomain, 0, "The keyring is locked; unlock it and try again");
    std::unique_ptr<SecretValue, ValueDeleter> value(secret_item_get_secret(item));
    if (!value)
        return Error(kSecretServiceKeychainBackendDomain, 0, "The keyring did not hand out the secret");
    const char* text = secret_value_get_text(value.get());
    if (!text)
        return Error(kSecretServiceKeychainBackendDomain, 0, "The keyring holds a secret that is not text");
    return std::optional<std::string>(std::string(text));
}

// Writes into the default collection, with the item name as both label and attribute. An item with
// matching attributes is updated in place. The variadic attribute list ends with nullptr.
Status SecretServiceKeychainBackend::store(const std::string& itemName, const std::string& secret)
{
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, itemName.c_str(), secret.c_str(), nullptr, &raw,
        "item", itemName.c_str(), nullptr);
    ErrorPointer error(raw);
    if (!stored)
        return keyringError("The keyring refused to keep the sign-in (it may be locked)", error.get());
    return success();
}

Status SecretServiceKeychainBackend::remove(const std::string& itemName)
{
    GError* raw = nullptr;
    // Whether anything was removed is ignored: clearing a name that has no item succeeds, and only
    // a GError is a failure.
    secret_password_clear_sync(schema(), nullptr, &raw, "item", itemName.c_str(), nullptr);
    ErrorPointer error(raw);
    if (error)
        return keyringError("The keyring refused to remove the sign-in", error.get());
    return success();
}

// Returns the same text whatever the item name.
std::string SecretServiceKeychainBackend::describe(const std::string&) const
{
    return "the keyring (Secret Service)";
}

} // namespace platform::auth
