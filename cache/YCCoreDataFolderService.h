#pragma once

#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataService.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCCoreDataCacheService;

// The folders of cached videos, default folder first, then by creation. At start it
// makes sure the default folder exists and files every video that lost its folder into
// it. Positions inside a folder (folderOrder) are kept dense: 0, 1, 2, ...
// Deleting videos goes through the cache service, so its playing guard applies.
// Main thread only.
class YCCoreDataFolderService : public YCCoreDataService {
public:
    static std::shared_ptr<YCCoreDataFolderService> create(std::shared_ptr<CoreDataStack>, std::shared_ptr<YCCoreDataCacheService>);

    std::string entityName() const override { return "KNFolder"; }
    std::vector<platform::SortDescriptor> sortDescriptors() const override;

    std::vector<std::shared_ptr<KNFolder>> folders();
    std::shared_ptr<KNFolder> defaultFolder();
    std::shared_ptr<KNFolder> folderNamed(const std::string& name);
    bool folderExists(const std::string& name) { return folderNamed(name) != nullptr; }
    // A folder's name may become the cache destination, a preference, so it must be text
    // the preferences file can hold; the error says what it cannot.
    static platform::Status checkFolderName(const std::string& name);
    // Creates and saves a folder of that name unless one exists or checkFolderName()
    // refuses it; returns the new folder.
    std::shared_ptr<KNFolder> creatFolderNamed(const std::string& name);
    // Moves the cache destination along when it names this folder. Refuses the default
    // folder, an empty name, a name checkFolderName() refuses and a name another folder
    // has: folders are found by name.
    platform::Status renameFolder(const std::shared_ptr<KNFolder>&, const std::string& toName);
    std::vector<std::string> folderNameList();
    // The cache destination's position in the list, or -1.
    int selectedFolderIndex();
    std::vector<std::shared_ptr<KNVideo>> orderedVideosInFolder(const KNFolder&);

    // Appends the videos to the destination in list order and closes the gaps they leave
    // in the source.
    void addVideos(const std::vector<std::shared_ptr<KNVideo>>&, const std::string& fromFolderNamed, const std::string& toFolderNamed);
    // Positions that are not 0, 1, 2, ... (left by an older version, or by two processes
    // adding to the folder at once) are made so first, so the position asked for is the
    // one shown.
    void moveVideo(const std::shared_ptr<KNVideo>&, int toOrder, const std::vector<std::shared_ptr<KNVideo>>& inSortedVideos);
    // Deletes the videos (none if one of them plays) and closes the gaps.
    void deleteVideos(const std::vector<std::shared_ptr<KNVideo>>&, const std::shared_ptr<KNFolder>& inFolder);
    // Deletes a folder with its videos; refuses the default folder, and keeps a folder
    // whose videos could not all go.
    void deleteObject(const std::shared_ptr<platform::ManagedObject>&, bool save = true) override;

    // Numbers the folder's videos 0, 1, 2, ... in their order (by position, then age);
    // every video that leaves a folder closes its gap this way.
    static void renumberVideosOfFolder(const KNFolder&);

protected:
    void init() override;

private:
    friend class YCCoreDataService;
    YCCoreDataFolderService(std::shared_ptr<CoreDataStack>, std::shared_ptr<YCCoreDataCacheService>);

    std::shared_ptr<YCCoreDataCacheService> m_cacheService;
    std::shared_ptr<KNFolder> m_defaultFolder;
};

} // namespace kinora
