// List-tab speed: a page of five thumbnails out of a folder of large JPEG
// stills, and the listing of a big folder, each next to the bare operation it
// is built on, measured in the same run.
//
//   bench_stills_thumbnails [benchmark flags]
//   RAVO_BENCH_PICTURES=200 RAVO_BENCH_LIST_FILES=2000 bench_stills_thumbnails   (quick run)
//   bench_stills_thumbnails --benchmark_repetitions=5   (medians, steadier on a busy machine)
//
// Defaults: 2000 pictures of 1600 x 1200 and 10000 files to list. The folders
// are made in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/GbSummary.h"
#include "core/Image24.h"
#include "stills/core/ImageList.h"
#include "core/JpegFile.h"
#include "stills/core/PictureLoader.h"

namespace fs = std::filesystem;
using namespace ravo;
using namespace ravo::stills;

namespace {

int envCount(const char* name, int fallback) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

// A camera-like picture: smooth shading with fine texture, so the JPEG data
// has a realistic size.
Image24 stillPicture(int variant) {
    Image24 img(1600, 1200);
    unsigned seed = 12345u + variant * 7919u;
    for (int y = 0; y < img.height(); ++y) {
        std::uint8_t* p = img.row(y);
        for (int x = 0; x < img.width(); ++x, p += 3) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 24) & 15);
            p[0] = static_cast<std::uint8_t>((x / 7 + variant * 20 + noise) & 255);
            p[1] = static_cast<std::uint8_t>((y / 5 + noise) & 255);
            p[2] = static_cast<std::uint8_t>(((x + y) / 9 + noise * 2) & 255);
        }
    }
    return img;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct Folders {
    fs::path root;
    std::string pictures;  // N large JPEG stills
    std::string many;      // M small files to list
    int pictureCount = 0;
    int listCount = 0;

    Folders() {
        char tmpl[] = "/tmp/ravo-bench-stills-XXXXXX";
        root = ::mkdtemp(tmpl);
        pictures = (root / "Jpg").string();
        many = (root / "Many").string();
        fs::create_directories(pictures);
        fs::create_directories(many);
        pictureCount = envCount("RAVO_BENCH_PICTURES", 2000);
        listCount = envCount("RAVO_BENCH_LIST_FILES", 10000);

        std::vector<std::vector<std::uint8_t>> variants(8);
        for (std::size_t v = 0; v < variants.size(); ++v)
            encodeJpeg(stillPicture(static_cast<int>(v)), 90, variants[v]);
        char name[64];
        for (int i = 1; i <= pictureCount; ++i) {
            std::snprintf(name, sizeof name, "/Jpg_20261212_%05d.jpg", i);
            writeBytes(pictures + name, variants[i % variants.size()]);
        }
        std::vector<std::uint8_t> small;
        Image24 tiny(16, 16);
        tiny.fill(makeColour(90, 120, 150));
        encodeJpeg(tiny, 80, small);
        for (int i = 1; i <= listCount; ++i) {
            std::snprintf(name, sizeof name,
                          i % 10 ? "/Jpg_20261212_%05d.jpg" : "/JPG_20261213_%05d.JPG", i);
            writeBytes(many + name, small);
        }
        // Folders written earlier: their time stamps are an hour old, as for
        // any folder the user pages through after the capture session.
        const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, pictures.c_str(), old, 0);
        ::utimensat(AT_FDCWD, many.c_str(), old, 0);
        std::fprintf(stderr,
                     "stills bench: %d pictures of 1600 x 1200 (%.0f KB each), %d files to list\n",
                     pictureCount, variants[0].size() / 1024.0, listCount);
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Folders& folders() {
    static Folders f;
    return f;
}

// The page in the middle of the folder.
int middlePage(int count) {
    return (count / kThumbnailsPerPage) / 2;
}

void BM_ThumbnailPage(benchmark::State& state) {
    Folders& f = folders();
    FileListDate date;
    for (auto _ : state) {
        date.CurrentPage = middlePage(f.pictureCount);
        const auto files = collectTabFiles(1, f.pictures);
        const auto shown = FileListPage(date, files);
        for (const auto& path : shown) {
            Image24 thumb;
            if (!path.empty())
                loadThumbnail(path, PictureFormat::Jpeg, kThumbnailWidth, kThumbnailHeight, thumb);
            benchmark::DoNotOptimize(thumb.bits());
        }
    }
}

// The same page right after a save into the folder: the listing is read afresh.
void BM_ThumbnailPageAfterSave(benchmark::State& state) {
    Folders& f = folders();
    FileListDate date;
    for (auto _ : state) {
        date.CurrentPage = middlePage(f.pictureCount);
        const auto files = collectTabFilesUncached(1, f.pictures);
        for (const auto& path : FileListPage(date, files)) {
            Image24 thumb;
            if (!path.empty())
                loadThumbnail(path, PictureFormat::Jpeg, kThumbnailWidth, kThumbnailHeight, thumb);
            benchmark::DoNotOptimize(thumb.bits());
        }
    }
}

// Five plain libjpeg-turbo decodes at 1/8 scale of the same five files.
void BM_ThumbnailPageReference(benchmark::State& state) {
    Folders& f = folders();
    std::vector<std::string> five;
    FileListDate date;
    date.CurrentPage = middlePage(f.pictureCount);
    for (const auto& p : FileListPage(date, collectTabFiles(1, f.pictures)))
        if (!p.empty()) five.push_back(p);
    std::vector<std::uint8_t> rows;
    for (auto _ : state) {
        for (const auto& path : five) {
            FILE* file = std::fopen(path.c_str(), "rb");
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr jerr;
            cinfo.err = jpeg_std_error(&jerr);
            jpeg_create_decompress(&cinfo);
            jpeg_stdio_src(&cinfo, file);
            jpeg_read_header(&cinfo, TRUE);
            cinfo.scale_num = 1;
            cinfo.scale_denom = 8;
            cinfo.out_color_space = JCS_EXT_BGR;
            jpeg_start_decompress(&cinfo);
            rows.resize(static_cast<std::size_t>(cinfo.output_width) * 3 * cinfo.output_height);
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW row = rows.data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                                 cinfo.output_width * 3;
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_decompress(&cinfo);
            jpeg_destroy_decompress(&cinfo);
            std::fclose(file);
            benchmark::DoNotOptimize(rows.data());
        }
    }
}

void BM_ListFolder(benchmark::State& state) {
    Folders& f = folders();
    for (auto _ : state) {
        auto files = collectTabFiles(1, f.many);
        benchmark::DoNotOptimize(files.data());
    }
}

// The listing right after a capture put a new file into the folder (the new file is
// written outside the timing): the listing the program makes then, with what it knows of
// the files it tested before.
void BM_ListFolderChanged(benchmark::State& state) {
    Folders& f = folders();
    std::vector<std::uint8_t> small;
    Image24 tiny(16, 16);
    tiny.fill(makeColour(150, 120, 90));
    encodeJpeg(tiny, 80, small);
    benchmark::DoNotOptimize(collectTabFiles(1, f.many).data());
    std::vector<std::string> added;
    char name[64];
    for (auto _ : state) {
        state.PauseTiming();
        std::snprintf(name, sizeof name, "/Jpg_20261214_%05zu.jpg", added.size() + 1);
        added.push_back(f.many + name);
        writeBytes(added.back(), small);
        state.ResumeTiming();
        auto files = collectTabFiles(1, f.many);
        benchmark::DoNotOptimize(files.data());
    }
    for (const auto& path : added) ::unlink(path.c_str());
}

// A plain directory read: every entry's name, nothing else.
void BM_ListFolderReference(benchmark::State& state) {
    Folders& f = folders();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(f.many.c_str());
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
        benchmark::DoNotOptimize(names.data());
    }
}

BENCHMARK(BM_ThumbnailPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ThumbnailPageAfterSave)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ThumbnailPageReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ListFolderChanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ListFolderReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    folders();
    ravo::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU of the whole process (the pool's decodes included), for information.
    std::printf("\n");
    reporter.print("ThumbnailPage", "BM_ThumbnailPage", "five 1/8-scale decodes",
                   "BM_ThumbnailPageReference", 1.5);
    reporter.print("ThumbnailPageAfterSave", "BM_ThumbnailPageAfterSave", "five 1/8-scale decodes",
                   "BM_ThumbnailPageReference", 1.5);
    reporter.print("ListFolder", "BM_ListFolder", "a plain directory read",
                   "BM_ListFolderReference", 2.0);
    reporter.print("ListFolderChanged", "BM_ListFolderChanged", "a plain directory read",
                   "BM_ListFolderReference", 2.0);
    benchmark::Shutdown();
    return 0;
}
