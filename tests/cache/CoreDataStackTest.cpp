/*
 * Tests the store stack that holds the cache library. The checks cover where its file lands, how a
 * seed store in the resources directory starts a library that does not exist yet, and that the
 * stack's accessors give nothing on another thread. They also cover that an unreadable or
 * unwritable store ends the process. A last test runs the app delegate's start-up and checks that
 * the services come before the download manager, and that resigning or releasing saves what is
 * pending. Each test starts from an AppEnvironment, whose documents directory the default store
 * path is checked against.
 */
#include "app/KNAppDelegate.h"
#include "cache/CacheModel.h"
#include "cache/KNFolder.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "tests/cache/StoreTestSupport.h"

#include <fstream>
#include <thread>

using namespace platform;

namespace kinora::testing {
namespace {

// Builds services over the given stack just to list its folder names; the expectations compare
// whole vectors, so the order counts.
std::vector<std::string> folderNames(const std::shared_ptr<CoreDataStack>& stack)
{
    return StoreServices::create(stack).folder->folderNameList();
}

TEST(CoreDataStackTest, AFirstStartMakesAnEmptyStoreWithTheDefaultFolder)
{
    AppEnvironment env;
    auto stack = std::make_shared<CoreDataStack>();
    EXPECT_EQ(CoreDataStack::coreDateName(), "Kinoraview");
    EXPECT_EQ(stack->storePath(), Directories::current().documents / "Kinoraview.CDBStore");
    EXPECT_EQ(folderNames(stack), (std::vector<std::string> { "Cache" }));
    EXPECT_TRUE(std::filesystem::exists(stack->storePath()));
    // The context is made once and reused: two calls return the same pointer, and a new store
    // leaves nothing unsaved in it.
    EXPECT_EQ(stack->managedObjectContext(), stack->managedObjectContext());
    EXPECT_FALSE(stack->managedObjectContext()->hasChanges());
}

TEST(CoreDataStackTest, ASeedStoreStartsTheLibraryOnlyWhenThereIsNone)
{
    AppEnvironment env;
    TemporaryDirectory resources;
    {
        // The seed has the library's file name but sits in the resources directory, which the
        // stack takes as its second argument.
        auto seed = PersistentStore::open(cacheModel(), resources.path() / "Kinoraview.CDBStore");
        ASSERT_TRUE(seed.ok());
        auto context = ManagedObjectContext::create(*seed);
        auto folder = context->insertNewObject<KNFolder>("KNFolder");
        folder->setName("Seeded");
        folder->setDateCreated(Date {} + std::chrono::hours(1));
        ASSERT_TRUE(context->save().ok());
    }
    const auto documents = Directories::current().documents;
    // The copied seed keeps its folder, and the default "Cache" folder is listed ahead of it.
    EXPECT_EQ(folderNames(std::make_shared<CoreDataStack>(documents, resources.path())), (std::vector<std::string> { "Cache", "Seeded" }));

    // The library now exists: a changed seed is not copied over it.
    auto stack = std::make_shared<CoreDataStack>(documents, resources.path());
    StoreServices::create(stack).folder->creatFolderNamed("Mine");
    std::filesystem::remove(resources.path() / "Kinoraview.CDBStore");
    EXPECT_EQ(folderNames(std::make_shared<CoreDataStack>(documents, resources.path())), (std::vector<std::string> { "Cache", "Seeded", "Mine" }));
}

TEST(CoreDataStackTest, OtherThreadsGetNothing)
{
    AppEnvironment env;
    auto stack = std::make_shared<CoreDataStack>();
    auto services = StoreServices::create(stack);
    // A change left pending on the test thread, so a save on the other thread would have something
    // to write.
    services.folder->defaultFolder()->setName("Changed");
    bool none = false;
    std::thread([&] {
        // All three accessors return null off the test thread, and the save there writes nothing,
        // since the change is still pending after the join.
        none = !stack->managedObjectModel() && !stack->persistentStoreCoordinator() && !stack->managedObjectContext();
        stack->saveContext();
    }).join();
    EXPECT_TRUE(none);
    EXPECT_TRUE(stack->managedObjectContext()->hasChanges());
    stack->saveContext();
    EXPECT_FALSE(stack->managedObjectContext()->hasChanges());
}

TEST(CoreDataStackDeathTest, AStoreThatCannotBeOpenedOrSavedEndsTheProcess)
{
    // The threadsafe style runs each death statement in a newly executed copy of the test binary
    // rather than a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AppEnvironment env;
    {
        // 8192 bytes of 'x' where the store goes: opening fails, and the message must carry the
        // error's details after it.
        std::ofstream garbage(Directories::current().documents / "Kinoraview.CDBStore");
        garbage << std::string(8192, 'x');
    }
    EXPECT_DEATH(CoreDataStack().managedObjectContext(), "Unresolved error .*, \\{");

    std::filesystem::remove(Directories::current().documents / "Kinoraview.CDBStore");
    auto stack = std::make_shared<CoreDataStack>();
    auto services = StoreServices::create(stack);
    // query_only makes the database refuse writes, so opening has already succeeded but the later
    // save fails.
    ASSERT_TRUE(stack->persistentStoreCoordinator()->database().execute("PRAGMA query_only = 1").ok());
    services.folder->defaultFolder()->setName("Unsaveable");
    EXPECT_DEATH(stack->saveContext(), "Unresolved error");
}

TEST(StoreStartupTest, StartUpMakesTheServicesBeforeTheDownloadManagerAndSavesOnTheWayOut)
{
    AppEnvironment env;
    auto delegate = std::make_shared<KNAppDelegate>();
    std::vector<std::string> steps;
    StartupHooks hooks;
    // Stands where the download manager is made and records whether the cache service already
    // exists at that moment, so the single step shows the order.
    hooks.createServices = [&] { steps.push_back(delegate->coreDataCacheService() ? "download manager after services" : "download manager first"); };
    installStoreStartupHooks(hooks);
    delegate->setStartupHooks(std::move(hooks));

    delegate->startup();
    EXPECT_EQ(steps, (std::vector<std::string> { "download manager after services" }));
    ASSERT_TRUE(delegate->coreDataStack());
    ASSERT_TRUE(delegate->coreDataFolderService());
    ASSERT_TRUE(delegate->coreDataHistoryService());
    ASSERT_TRUE(delegate->coreDataPBPlaylistService());
    EXPECT_EQ(delegate->coreDataFolderService()->stack(), delegate->coreDataCacheService()->stack());

    auto context = delegate->coreDataStack()->managedObjectContext();
    delegate->coreDataFolderService()->defaultFolder()->setDateCreated(Date {} + std::chrono::seconds(1));
    ASSERT_TRUE(context->hasChanges());
    // Resigning active saves the pending date change.
    delegate->applicationWillResignActive();
    EXPECT_FALSE(context->hasChanges());

    // Shutdown saves and lets the services go.
    delegate->coreDataFolderService()->defaultFolder()->setDateCreated(Date {} + std::chrono::seconds(2));
    // Release saves the second change before letting the stack go.
    delegate->releaseServices();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(delegate->coreDataStack());
}

} // namespace
} // namespace kinora::testing
