/*
 * Tests FileKeychainBackend, which keeps each item as a file in one directory it creates for the
 * owner only (0700, items 0600). It refuses directories or items others can read, and names that
 * are not plain. The file also covers Keychain::shared forwarding to a backend it is given, and
 * the PKCE verifier and challenge.
 */
#include "platform/auth/FileKeychainBackend.h"
#include "platform/auth/Keychain.h"
#include "platform/auth/OAuth2PKCE.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::auth::FileKeychainBackend;

namespace {

// Returns the permission bits with setuid, setgid and sticky included, so exact comparisons catch
// any extra bit. It uses EXPECT because gtest's ASSERT cannot appear in a function that returns a
// value.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST(FileKeychainBackend, KeepsItemsPrivateAndReplacesThemWhole)
{
    kinora::testing::TemporaryDirectory home;
    const auto directory = home.path() / "config" / "keyring";
    // The directory lies two levels below a fresh home and does not exist until the first store.
    FileKeychainBackend backend(directory);
    int created = 0;
    backend.setCreationObserver([&](const std::filesystem::path& path) {
        EXPECT_EQ(path, directory);
        ++created;
    });

    // find separates failure from absence: a missing item is a success holding no value.
    auto missing = backend.find("Kinoraview");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());

    ASSERT_TRUE(backend.store("Kinoraview", "first secret"));
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(directory / "Kinoraview"), 0600u);
    ASSERT_TRUE(backend.store("Kinoraview", "second"));
    // Said once, when the directory came to be.
    EXPECT_EQ(created, 1);
    auto found = backend.find("Kinoraview");
    ASSERT_TRUE(found);
    EXPECT_EQ(**found, "second");
    // Nothing but the item is left behind by the replacements.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);

    ASSERT_TRUE(backend.remove("Kinoraview"));
    // Removing an item that is already gone still succeeds.
    ASSERT_TRUE(backend.remove("Kinoraview"));
    EXPECT_FALSE(backend.find("Kinoraview")->has_value());
}

TEST(FileKeychainBackend, RefusesPlacesOthersCanReach)
{
    kinora::testing::TemporaryDirectory home;
    const auto open = home.path() / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    FileKeychainBackend openBackend(open);
    // A 0755 directory is refused before anything is written into it.
    EXPECT_FALSE(openBackend.store("Kinoraview", "secret"));
    EXPECT_FALSE(std::filesystem::exists(open / "Kinoraview"));

    const auto closed = home.path() / "closed";
    FileKeychainBackend backend(closed);
    ASSERT_TRUE(backend.store("Kinoraview", "secret"));
    ::chmod((closed / "Kinoraview").c_str(), 0644);
    // An item others can read makes find fail outright instead of returning its text.
    EXPECT_FALSE(backend.find("Kinoraview"));

    for (const char* name : { "", "..", "../escape", "a/b", ".hidden" })
        EXPECT_FALSE(backend.store(name, "secret")) << name;
}

TEST(Keychain, UsesTheBackendItIsGiven)
{
    kinora::testing::TemporaryDirectory home;
    auto backend = std::make_shared<FileKeychainBackend>(home.path() / "keyring");
    auto& keychain = platform::auth::Keychain::shared();
    // The backend is set on the shared keychain, so the test puts nullptr back at the end to keep
    // later tests off this temporary directory.
    keychain.setBackend(backend);
    ASSERT_TRUE(keychain.setPasswordForItem("Kinoraview", "token text"));
    EXPECT_EQ(**backend->find("Kinoraview"), "token text");
    EXPECT_EQ(keychain.describeItem("Kinoraview"), "the file " + (home.path() / "keyring" / "Kinoraview").string());
    ASSERT_TRUE(keychain.removeItem("Kinoraview"));
    EXPECT_FALSE(keychain.passwordForItem("Kinoraview")->has_value());
    keychain.setBackend(nullptr);
}

TEST(OAuth2PKCE, ChallengeAndRandomValues)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(platform::auth::OAuth2PKCE::s256Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
        "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // A verifier is 43 characters of the base64url alphabet, the shortest RFC 7636 allows. Two
    // calls give different verifiers, and each challenge is s256Challenge of its verifier.
    auto first = platform::auth::OAuth2PKCE::generate();
    auto second = platform::auth::OAuth2PKCE::generate();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->verifier.size(), 43u);
    EXPECT_NE(first->verifier, second->verifier);
    EXPECT_EQ(first->challenge, platform::auth::OAuth2PKCE::s256Challenge(first->verifier));
    EXPECT_EQ(first->verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
}
