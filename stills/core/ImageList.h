// The toolkit-free half of the three list tabs (BMP, JPG, AVI): which files a
// tab lists, in which order, how they fall onto pages of five thumbnails, the
// page label, where a file just saved lands, and where the thumbnail frames sit.
//
// A rebuild of tab t (TMainForm::FileList) runs:
//   std::vector<std::string> files = collectTabFiles(t, ListPath[t]);
//   std::array<std::string, 5> shown = FileListPage(ListDate[t], files);
//   for each slot k: empty text -> clear thumbnail k; else loadThumbnail(...) (PictureLoader.h),
//                    on failure show a placeholder; the page label is pageLabel(ListDate[t]).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ravo::stills {

constexpr int kThumbnailsPerPage = 5;
constexpr int kThumbnailWidth = 128;
constexpr int kThumbnailHeight = 96;
constexpr int kThumbnailFrameWidth = 138;
constexpr int kThumbnailFrameHeight = 106;

// Type test by the first two bytes: returns 1 when type is 1 (JPEG) and the
// file starts with FF D8, 2 when type is 2 (BMP) and it starts with "BM",
// otherwise 0 (also for a file that cannot be opened or is too short).
int CheckImageFileType(const std::string& path, int type);

// Reads the first two bytes of a file as a little-endian word.
bool ReadFileMark(const std::string& path, std::uint16_t& mark);

// Type of a list extension (without dot, any case): "bmp" 2, "jpg"/"jpeg" 1, "avi" 3, else 0.
int listFileType(const std::string& extension);

// FindFiles: appends to list the full path (folder + "/" + name) of every
// regular file of folder whose extension equals extension (case-insensitive).
// BMP and JPEG files are added only when the type test passes, so misnamed
// files never show; AVI files are added as they are. Folders, devices, pipes
// and dangling links are skipped; a missing folder adds nothing.
void FindFiles(const std::string& folder, const std::string& extension,
               std::vector<std::string>& list);

// The sort order of the lists: case-insensitive (ASCII letters folded), ties
// broken by the exact bytes, so automatic names fall in date and number order.
bool fileListLess(const std::string& a, const std::string& b);
void sortFileList(std::vector<std::string>& list);

// The sorted files of a list tab: 0 "bmp", 1 "jpg" and "jpeg", 2 "avi", and a number
// that changes whenever the list does (so a copy of it need only be refreshed then).
// A missing folder gives an empty list. The folder is read once per call, and each
// entry keeps its type-test verdict while its name names the same inode: only new,
// replaced, failing and linked entries are opened again, and the sorted list is patched
// rather than rebuilt. A folder that has not changed for a few seconds is not read
// again while its time stamps stay the same (its failing and linked entries are tested
// again each time).
struct TabListing {
    std::vector<std::string> files;
    std::uint64_t generation = 0;
    // The list this one was patched from (0: none) and the paths the patch added and
    // removed, so a copy of that list can be patched the same way.
    std::uint64_t patchedFrom = 0;
    std::vector<std::string> added, removed;
};
// allTested, when given, tells whether this call read the folder for the first time and
// so type-tested every file listed just now.
std::shared_ptr<const TabListing> listTabFiles(int tab, const std::string& folder,
                                               bool* allTested = nullptr);
std::vector<std::string> collectTabFiles(int tab, const std::string& folder);

// Makes the next listing of that tab and folder test path again. A file rewritten in
// place keeps its inode (and so does a name whose file was deleted and made again when
// the system hands out the freed inode), so only a look at its bytes finds the change:
// the list tab looks at the files it shows and forgets those that no longer pass.
void forgetListedFile(int tab, const std::string& folder, const std::string& path);

// The same, always scanning the folder (for comparisons and tests).
std::vector<std::string> collectTabFilesUncached(int tab, const std::string& folder);

// Forgets every kept listing.
// How many times a listing read a folder (for tests and benchmarks: a watched folder is
// brought up to date without being read).
std::uint64_t listingFolderReads();
void clearListingCache();

// State of one list tab (FileListDate, one per CaptureFileType).
struct FileListDate {
    std::int32_t LastPage = 0;      // (count - 1) / 5, truncating toward zero
    std::int32_t LastPageRest = 0;  // (count - 1) % 5 with the dividend's sign (-1 when empty)
    std::int32_t CurrentPage = 0;   // page shown
    std::int32_t SavedIndex = 0;    // position of SavedPath at the last jump, -1 when missing
    std::array<std::string, kThumbnailsPerPage> ShownPath;  // a slot that empties keeps its text
    std::string SavedPath;         // file saved last into this tab's folder
    std::int32_t JumpToSaved = 0;  // the next rebuild shows the page of SavedPath
    std::int32_t FileCount = 0;    // files found at the last rebuild
};

// Marks the page of path to be shown by the next rebuild (what a save does).
void markSaved(FileListDate& state, const std::string& path);

// The paging half of a rebuild, over the sorted list: file count, the jump to
// the saved file (consumed), last page, the current page clamped to it.
// Returns the five slot paths of the current page, "" for an empty slot.
std::array<std::string, kThumbnailsPerPage> FileListPage(FileListDate& state,
                                                         const std::vector<std::string>& sorted);

// Paging by one step; true when the page changed (the tab is then rebuilt).
bool pagePrevious(FileListDate& state);
bool pageNext(FileListDate& state);

// Page label "%3.3d/%3.3d" of (CurrentPage + 1, LastPage + 1): "002/007".
std::string pageLabel(const FileListDate& state);

// Geometry of the thumbnail strip, in the tab's coordinates; slot 1..5.
struct ListRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ListRect&) const = default;
};
ListRect thumbnailFrameRect(int slot);  // 138 x 106 at (3 + 144 (slot - 1), 11)
// A width x height picture centred in frame (half the difference each way, truncated).
ListRect centredInFrame(const ListRect& frame, int width, int height);
ListRect thumbnailRect(int slot);  // the 128 x 96 thumbnail centred in its frame

}  // namespace ravo::stills
