/*
 * Checks one store file shared by two live connections in two processes. Each case fills the file
 * through a first connection, then opens the parent's connection and forks a child that opens its
 * own. Both sides then step through a script paced by Peer's pipes. Once the child has exited, a
 * third connection checks what reached the file. The cases cover stale and same-attribute updates,
 * key allocation for inserts, interleaved saves, a delete racing an update,
 * FetchedResultsController lists reporting changes merged from the other process, and a save
 * waiting for the other side's write lock.
 */
#include "platform/store/FetchedResultsController.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace kinora::testing {
namespace {

// The limit for both a single heard() and the wait for the child's exit.
constexpr int kWaitMilliseconds = 30'000;

// Two pipes between the test and one forked child: each side says "next" to the other
// and waits (with a limit) to be told. The child never uses the test's assertions; it
// ends with an exit status that names the step that went wrong.
class Peer {
public:
    Peer()
    {
        EXPECT_EQ(::pipe(m_toChild), 0);
        EXPECT_EQ(::pipe(m_toParent), 0);
    }
    // Runs in the parent only, because the child leaves through _exit and skips destructors.
    // Closes all four pipe ends, then kills and reaps a child that exitStatus has not already
    // collected.
    ~Peer()
    {
        for (int fd : { m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // The object owns file descriptors and a process id, so a copy would close and kill twice.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Runs body in a child process; its result is the child's exit status.
    void start(const std::function<int(Peer&)>& body)
    {
        // If fork fails, ASSERT_GE returns from start in the parent, leaving m_pid at -1 so
        // nothing is killed later.
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            // In the child, m_inChild selects the opposite pipe ends. _exit ends it with body's
            // result as the status (the OS keeps the low 8 bits), without running gtest or atexit
            // handlers.
            m_inChild = true;
            ::_exit(body(*this));
        }
    }

    // To the other side.
    void tell() { (void)!::write(m_inChild ? m_toParent[1] : m_toChild[1], "x", 1); }
    // From the other side; false when nothing came within the limit or the pipe closed.
    bool heard()
    {
        // Each side reads the pipe that the other writes to: the child reads m_toChild, the parent
        // reads m_toParent.
        pollfd polled { m_inChild ? m_toChild[0] : m_toParent[0], POLLIN, 0 };
        // poll returns 0 on timeout and -1 on error; both count as not heard.
        if (::poll(&polled, 1, kWaitMilliseconds) != 1)
            return false;
        char byte;
        return ::read(polled.fd, &byte, 1) == 1;
    }

    // The child's exit status, or -1 when it was killed or did not end in time.
    int exitStatus()
    {
        // Checks without blocking every 10 ms, about 3000 times, so a child stuck on a pipe cannot
        // hang the test past the limit.
        for (int waited = 0; waited < kWaitMilliseconds; waited += 10) {
            int status = 0;
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                // Cleared so the destructor does not signal or wait for a process already reaped.
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10'000);
        }
        return -1;
    }

private:
    // -1 marks a pipe end that was never opened and is skipped on close.
    int m_toChild[2] { -1, -1 };
    int m_toParent[2] { -1, -1 };
    pid_t m_pid { -1 };
    bool m_inChild { false };
};

// Records what a live list reports, as "Insert b", "Delete a", "Update c", "Move d".
class ListRecorder : public FetchedResultsControllerDelegate {
public:
    // The names table is indexed by the change type's integer value, with index 0 unused. Events
    // go into a set, so a check covers which changes arrived, not their order or how many times.
    void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>& object, std::optional<IndexPath>,
        FetchedResultsChangeType type, std::optional<IndexPath>) override
    {
        static const char* const names[] = { "", "Insert", "Delete", "Move", "Update" };
        events.insert(std::string(names[static_cast<int>(type)]) + " " + object->valueForKey("title").stringValue());
    }
    std::set<std::string> events;
};

// Returns the first match, or nullptr when the fetch failed or found nothing.
std::shared_ptr<ManagedObject> findTitled(ManagedObjectContext& context, const std::string& title)
{
    auto found = context.executeFetchRequest({ "Video", *Predicate::parse("title == %@", { Value(title) }) });
    return found && !found->empty() ? found->front() : nullptr;
}

// The setters' results are discarded and nothing is saved; the caller saves.
std::shared_ptr<ManagedObject> insertVideo(ManagedObjectContext& context, const std::string& title, const std::shared_ptr<ManagedObject>& folder = nullptr)
{
    auto video = context.insertNewObject("Video");
    (void)video->setValueForKey("title", Value(title));
    if (folder)
        (void)video->setToOne("folder", folder);
    return video;
}

// What each side does. The parent opens its connection before the child starts, so
// everything the child commits arrives behind the parent's back.
struct TwoProcessCase {
    const char* name;
    std::function<void(ManagedObjectContext&)> before; // a first connection fills the file
    // Returns the child's exit status: 0 on success, and a distinct number for the step that
    // failed. 100 is used for a failed open.
    std::function<int(ManagedObjectContext& child, Peer&)> child;
    // Runs in the parent, where gtest assertions can fail the test directly.
    std::function<void(ManagedObjectContext& parent, Peer&)> parent;
    std::function<void(ManagedObjectContext& fresh)> after; // the file as a third connection reads it
};

// gtest uses this to print the parameter by its name instead of its bytes.
void PrintTo(const TwoProcessCase& c, std::ostream* out) { *out << c.name; }

class TwoProcessesTest : public ::testing::TestWithParam<TwoProcessCase> {
protected:
    std::filesystem::path path() const { return m_env.home() / "store.sqlite"; }
    AppEnvironment m_env;
};

TEST_P(TwoProcessesTest, BothConnectionsWorkOnOneFile)
{
    const TwoProcessCase& c = GetParam();
    {
        auto first = openTestStore(path());
        ASSERT_TRUE(first.context);
        c.before(*first.context);
        ASSERT_TRUE(first.context->save().ok());
    }
    auto parent = openTestStore(path());
    ASSERT_TRUE(parent.context);

    Peer peer;
    peer.start([&](Peer& self) {
        // The child opens its own connection and leaves alone the copy of the parent's open store
        // that it inherited through fork.
        auto child = PersistentStore::open(makeTestModel(), path());
        if (!child)
            return 100;
        auto context = ManagedObjectContext::create(*child);
        return c.child(*context, self);
    });
    // Runs at the same time as the child, paced only by tell and heard.
    c.parent(*parent.context, peer);
    // A non-zero status names the child's failed step; -1 means it was killed or did not end
    // within the limit.
    EXPECT_EQ(peer.exitStatus(), 0) << "the child failed or was terminated";

    // Opened after the child has ended, so it reads only what both sides committed.
    auto fresh = openTestStore(path());
    ASSERT_TRUE(fresh.context);
    c.after(*fresh.context);
}

std::vector<std::string> sortedTitles(ManagedObjectContext& context)
{
    // Sorted by title, with no predicate. On failure the EXPECT records it and an empty list is
    // returned.
    auto videos = context.executeFetchRequest({ "Video", std::nullopt, { { "title" } } });
    EXPECT_TRUE(videos.ok());
    std::vector<std::string> titles;
    for (const auto& video : videos ? *videos : std::vector<std::shared_ptr<ManagedObject>> {})
        titles.push_back(video->valueForKey("title").stringValue());
    return titles;
}

const TwoProcessCase kTwoProcessCases[] = {
    {
        "StaleUpdateKeepsTheOthersFreshAttribute",
        [](ManagedObjectContext& context) { insertVideo(context, "clip"); },
        [](ManagedObjectContext& context, Peer& peer) {
            // Waits until the parent holds its copy of the video, so the child's write comes after
            // that load. 1 means never told; 2 means the find, set or save failed.
            if (!peer.heard())
                return 1;
            auto video = findTitled(context, "clip");
            if (!video || !video->setValueForKey("author", Value("fresh author")).ok() || !context.save().ok())
                return 2;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            auto video = findTitled(context, "clip"); // loaded before the child writes
            ASSERT_TRUE(video);
            peer.tell();
            ASSERT_TRUE(peer.heard());
            // The parent's object is stale and changes a different attribute. After the save it
            // must show the child's author, and the file must keep both changes.
            ASSERT_TRUE(video->setValueForKey("state", Value(2)).ok());
            ASSERT_TRUE(context.save().ok());
            EXPECT_EQ(video->valueForKey("author").stringValue(), "fresh author") << "the save took in the other's commit";
        },
        [](ManagedObjectContext& context) {
            auto video = findTitled(context, "clip");
            ASSERT_TRUE(video);
            EXPECT_EQ(video->valueForKey("author").stringValue(), "fresh author");
            EXPECT_EQ(video->valueForKey("state").integerValue(), 2);
        },
    },
    {
        "SameAttributeTheLaterSaveWins",
        [](ManagedObjectContext& context) { insertVideo(context, "clip"); },
        [](ManagedObjectContext& context, Peer& peer) {
            // The parent has changed state to 1 but not saved. The child saves 4 first, and the
            // parent's later save must leave 1 in the file.
            if (!peer.heard())
                return 1;
            auto video = findTitled(context, "clip");
            if (!video || !video->setValueForKey("state", Value(4)).ok() || !context.save().ok())
                return 2;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            auto video = findTitled(context, "clip");
            ASSERT_TRUE(video);
            ASSERT_TRUE(video->setValueForKey("state", Value(1)).ok()); // changed, not saved yet
            peer.tell();
            ASSERT_TRUE(peer.heard());
            ASSERT_TRUE(context.save().ok());
        },
        [](ManagedObjectContext& context) { EXPECT_EQ(findTitled(context, "clip")->valueForKey("state").integerValue(), 1); },
    },
    {
        "InsertsAfterTheOthersInsertsGetTheirOwnKeys",
        [](ManagedObjectContext& context) { insertVideo(context, "a0"); },
        [](ManagedObjectContext& context, Peer& peer) {
            // The child writes and saves its three inserts as soon as it starts, then signals.
            for (int i = 1; i <= 3; ++i)
                insertVideo(context, "c" + std::to_string(i));
            if (!context.save().ok())
                return 1;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            ASSERT_EQ(sortedTitles(context).size(), 1u); // the parent has looked at the file
            ASSERT_TRUE(peer.heard());
            std::vector<std::shared_ptr<ManagedObject>> mine;
            for (int i = 1; i <= 3; ++i)
                mine.push_back(insertVideo(context, "p" + std::to_string(i)));
            // The parent's inserts are saved after the child's rows exist. Each must get a key of
            // its own, and existingObject for that key must return the same object instance.
            ASSERT_TRUE(context.save().ok());
            std::set<std::int64_t> keys;
            for (const auto& video : mine) {
                keys.insert(video->primaryKey());
                auto reread = context.existingObject(video->entity(), video->primaryKey());
                ASSERT_TRUE(reread.ok());
                EXPECT_EQ(*reread, video) << "the object carries the key of its row";
            }
            EXPECT_EQ(keys.size(), 3u);
        },
        [](ManagedObjectContext& context) {
            EXPECT_EQ(sortedTitles(context), (std::vector<std::string> { "a0", "c1", "c2", "c3", "p1", "p2", "p3" }));
        },
    },
    {
        "InsertsAtOnce",
        [](ManagedObjectContext&) {},
        [](ManagedObjectContext& context, Peer& peer) {
            // Each side says it is ready and waits to hear the other, so both loops of 60 one-row
            // saves run at the same time. The final count and the set of distinct titles show that
            // no insert was lost or doubled.
            peer.tell();
            if (!peer.heard())
                return 1;
            for (int i = 0; i < 60; ++i) {
                insertVideo(context, "child " + std::to_string(100 + i));
                if (!context.save().ok())
                    return 2;
            }
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            ASSERT_TRUE(peer.heard());
            peer.tell();
            for (int i = 0; i < 60; ++i) {
                insertVideo(context, "parent " + std::to_string(100 + i));
                ASSERT_TRUE(context.save().ok());
            }
        },
        [](ManagedObjectContext& context) {
            const auto titles = sortedTitles(context);
            EXPECT_EQ(titles.size(), 120u);
            EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()).size(), 120u);
        },
    },
    {
        "DeleteWhileTheOtherUpdates",
        [](ManagedObjectContext& context) {
            insertVideo(context, "doomed");
            insertVideo(context, "kept");
        },
        [](ManagedObjectContext& context, Peer& peer) {
            if (!peer.heard())
                return 1;
            auto doomed = findTitled(context, "doomed");
            auto kept = findTitled(context, "kept");
            if (!doomed || !kept || !context.deleteObject(doomed).ok() || !kept->setValueForKey("author", Value("child")).ok() || !context.save().ok())
                return 2;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            // A live list sorted by title, with the recorder attached after the first fetch.
            auto list = FetchedResultsController::create(context.shared_from_this(), { "Video", std::nullopt, { { "title" } } });
            ASSERT_TRUE(list->performFetch().ok());
            auto recorder = std::make_shared<ListRecorder>();
            list->setDelegate(recorder);
            auto doomed = findTitled(context, "doomed");
            auto kept = findTitled(context, "kept");
            ASSERT_TRUE(doomed->setValueForKey("state", Value(3)).ok());
            ASSERT_TRUE(kept->setValueForKey("state", Value(3)).ok());
            // Delivers the parent's own unsaved state changes now, and the clear drops them, so
            // only events caused by the child's commit are checked.
            context.processPendingChanges();
            recorder->events.clear();
            peer.tell();
            ASSERT_TRUE(peer.heard());
            // The child has already deleted doomed and changed kept's author. This save must leave
            // doomed deleted and kept with both the child's author and the parent's state 3.
            ASSERT_TRUE(context.save().ok());
            EXPECT_TRUE(doomed->isDeleted()) << "the other's delete wins over a change";
            context.processPendingChanges();
            EXPECT_EQ(recorder->events, (std::set<std::string> { "Delete doomed", "Update kept" }));
            EXPECT_EQ(list->count(), 1u);
        },
        [](ManagedObjectContext& context) {
            EXPECT_EQ(sortedTitles(context), std::vector<std::string> { "kept" });
            auto kept = findTitled(context, "kept");
            EXPECT_EQ(kept->valueForKey("author").stringValue(), "child");
            EXPECT_EQ(kept->valueForKey("state").integerValue(), 3);
        },
    },
    {
        "ADeletedRowsKeyNamesNoNewRow",
        [](ManagedObjectContext& context) {
            insertVideo(context, "first");
            insertVideo(context, "newest");
        },
        [](ManagedObjectContext& context, Peer& peer) {
            if (!peer.heard())
                return 1;
            // The child deletes newest and then inserts another in a separate save. If another
            // reused newest's key, the parent's list would report an update of newest instead of a
            // delete and an insert.
            auto newest = findTitled(context, "newest");
            if (!newest || !context.deleteObject(newest).ok() || !context.save().ok())
                return 2;
            insertVideo(context, "another");
            if (!context.save().ok())
                return 3;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            auto list = FetchedResultsController::create(context.shared_from_this(), { "Video", std::nullopt, { { "title" } } });
            ASSERT_TRUE(list->performFetch().ok());
            auto recorder = std::make_shared<ListRecorder>();
            list->setDelegate(recorder);
            auto newest = findTitled(context, "newest");
            peer.tell();
            ASSERT_TRUE(peer.heard());
            // The parent has no changes of its own, so it takes in the other process's commits by
            // merging rather than by saving.
            ASSERT_TRUE(context.mergeChangesFromStore().ok());
            context.processPendingChanges();
            EXPECT_EQ(recorder->events, (std::set<std::string> { "Delete newest", "Insert another" }));
            EXPECT_TRUE(newest->isDeleted());
            EXPECT_EQ(newest->valueForKey("title").stringValue(), "newest") << "the object is still the row it was";
        },
        [](ManagedObjectContext& context) { EXPECT_EQ(sortedTitles(context), (std::vector<std::string> { "another", "first" })); },
    },
    {
        "FolderRenamedUnderAnOpenFolderList",
        [](ManagedObjectContext& context) {
            auto trips = context.insertNewObject("Folder");
            (void)trips->setValueForKey("name", Value("Trips"));
            auto home = context.insertNewObject("Folder");
            (void)home->setValueForKey("name", Value("Home"));
            insertVideo(context, "beach", trips);
            insertVideo(context, "hills", trips);
            insertVideo(context, "sofa", home);
        },
        [](ManagedObjectContext& context, Peer& peer) {
            if (!peer.heard())
                return 1;
            auto folders = context.executeFetchRequest({ "Folder", *Predicate::parse("name == %@", { Value("Trips") }) });
            if (!folders || folders->size() != 1 || !folders->front()->setValueForKey("name", Value("Travel")).ok() || !context.save().ok())
                return 2;
            peer.tell();
            return 0;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            // One list per folder name, each paired with its own recorder by index; lists.size() -
            // 1 is the list just added.
            auto recorders = std::vector { std::make_shared<ListRecorder>(), std::make_shared<ListRecorder>() };
            std::vector<std::shared_ptr<FetchedResultsController>> lists;
            for (const char* name : { "Trips", "Travel" }) {
                lists.push_back(FetchedResultsController::create(context.shared_from_this(),
                    { "Video", *Predicate::parse("folder.name == %@", { Value(name) }), { { "title" } } }));
                ASSERT_TRUE(lists.back()->performFetch().ok());
                lists.back()->setDelegate(recorders[lists.size() - 1]);
            }
            ASSERT_EQ(lists[0]->count(), 2u);
            peer.tell();
            ASSERT_TRUE(peer.heard());
            // Only the folder row changed in the file. The merge must still move beach and hills
            // from the Trips list to the Travel list, because their predicate follows the folder
            // hop.
            ASSERT_TRUE(context.mergeChangesFromStore().ok());
            context.processPendingChanges();
            EXPECT_EQ(recorders[0]->events, (std::set<std::string> { "Delete beach", "Delete hills" }));
            EXPECT_EQ(recorders[1]->events, (std::set<std::string> { "Insert beach", "Insert hills" }));
            EXPECT_EQ(lists[0]->count(), 0u);
            EXPECT_EQ(lists[1]->count(), 2u);
        },
        [](ManagedObjectContext& context) {
            auto travel = context.executeFetchRequest({ "Video", *Predicate::parse("folder.name == %@", { Value("Travel") }) });
            ASSERT_TRUE(travel.ok());
            EXPECT_EQ(travel->size(), 2u);
        },
    },
    {
        "ALongSaveElsewhereIsWaitedFor",
        [](ManagedObjectContext&) {},
        [](ManagedObjectContext& context, Peer& peer) {
            // The parent holds the write lock; this save must wait for it, however long.
            (void)context.persistentStore().database().setBusyTimeout(std::chrono::milliseconds(20));
            bool told = false;
            // The observer tells the parent only on the first busy report; told also proves the
            // save met the lock, and the child returns 2 if it never did.
            context.persistentStore().database().setBusyObserverForTesting([&] {
                if (!told)
                    peer.tell();
                told = true;
            });
            if (!peer.heard()) // the parent has taken the lock
                return 3;
            insertVideo(context, "patient");
            peer.tell();
            if (!context.save().ok())
                return 1;
            return told ? 0 : 2;
        },
        [](ManagedObjectContext& context, Peer& peer) {
            // The transaction holds the lock. The inserted "long" stays only in the context until
            // the later save.
            ASSERT_TRUE(context.persistentStore().beginTransaction().ok());
            insertVideo(context, "long");
            peer.tell(); // the child may start once the lock is ours
            ASSERT_TRUE(peer.heard()); // the child is about to save
            ASSERT_TRUE(peer.heard()); // and has found the lock taken
            // Rolling back releases the lock so the child's waiting save can finish. The parent's
            // context still holds "long", which the next save writes, giving both titles in the
            // file.
            context.persistentStore().rollback();
            ASSERT_TRUE(context.save().ok()); // after the child, whenever it gets the lock
        },
        [](ManagedObjectContext& context) { EXPECT_EQ(sortedTitles(context), (std::vector<std::string> { "long", "patient" })); },
    },
};

// The name generator gives each instance its case's name, which gtest requires to be letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TwoProcessesTest, ::testing::ValuesIn(kTwoProcessCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinora::testing
