// Image-filter speed: each filter of the image-process mode and each quarter turn and
// mirror of the editor on a 1600 x 1200 still, paired run by run with a memcpy of the
// same frame into a warm buffer, by wall time and by CPU time (the filters run in row bands
// on every core; the memcpy on one). The filters write into a warm output picture as well
// (the way a dragged level bar runs them again and again); the frame is camera-like
// shading with texture plus black, white and grey areas.
//
// The quarter turn reads the picture the mirror writes in place on every core, so its
// source lies dirty in other cores' caches, while the filters' frame is only ever read.
// Its memcpy therefore copies that same picture, and the picture is mirrored (untimed)
// just before the memcpy and again just before the turn: both read the same bytes in the
// same state.
//
//   bench_editor_filters [pairs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "core/Image24.h"
#include "stills/core/FilterGeometry.h"
#include "stills/core/FilterImage.h"

using namespace ravo;
using namespace ravo::stills;

namespace {

Image24 frame() {
    Image24 p(1600, 1200);
    unsigned seed = 12345u;
    for (int y = 0; y < p.height(); ++y) {
        std::uint8_t* r = p.row(y);
        for (int x = 0; x < p.width(); ++x, r += 3) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 24) & 15);
            r[0] = static_cast<std::uint8_t>((x / 7 + noise) & 255);
            r[1] = static_cast<std::uint8_t>((y / 5 + noise) & 255);
            r[2] = static_cast<std::uint8_t>(((x + y) / 9 + noise * 2) & 255);
        }
    }
    // Black, white and neutral grey areas, where the gray value sits on whole numbers.
    for (int y = 100; y < 400; ++y)
        for (int x = 100; x < 1500; ++x)
            p.setPixel(x, y, x < 566 ? 0x000000 : x < 1033 ? 0xFFFFFF : 0x808080);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    const Image24 src = frame();
    Image24 copy(src.width(), src.height());
    Image24 out;
    struct Op {
        const char* name;
        std::function<void()> run;
        ravo::bench::Pairs pairs;
        // Where set: the picture the memcpy copies in place of the frame (it has the
        // frame's byte size), and an untimed step run before the memcpy and again before
        // ours, so both find their source in the same state.
        const Image24* refSource = nullptr;
        std::function<void()> prepare = {};
    };
    std::vector<Op> ops;
    auto filter = [&](int kind, int level) {
        return [&, kind, level] { applyImageFilter(kind, level, src, out); };
    };
    Image24 turned = src;
    ops.push_back({"filter-gray", filter(GrayLevelFilter, 0), {}});
    ops.push_back({"filter-complement", filter(ComplementFilter, 0), {}});
    ops.push_back({"filter-edge", filter(EdgeDetectionFilter, 0), {}});
    ops.push_back({"filter-binary", filter(BinaryFilter, 127), {}});
    ops.push_back({"filter-high-pass", filter(HightPassFilter, 0), {}});
    ops.push_back({"rotate-left",
                   [&] { RotateBitmapLeft(turned); },
                   {},
                   &turned,
                   [&] { MirrorBitmapHorizontal(turned); }});
    ops.push_back({"mirror", [&] { MirrorBitmapHorizontal(turned); }, {}});
    // Warm-up: every buffer touched once.
    for (Op& op : ops) op.run();
    std::memcpy(copy.bits(), src.bits(), src.byteSize());
    for (int i = 0; i < pairs; ++i) {
        for (Op& op : ops) {
            const Image24& from = op.refSource ? *op.refSource : src;
            if (op.prepare) op.prepare();
            const ravo::bench::Timed ref = ravo::bench::timeWork(
                [&] { std::memcpy(copy.bits(), from.bits(), from.byteSize()); });
            if (op.prepare) op.prepare();
            op.pairs.add(ravo::bench::timeWork(op.run), ref);
        }
    }
    std::printf("1600 x 1200, %d pairs each\n\n", pairs);
    // The quarter turn has a CPU goal of its own (run it pinned to one core as well:
    // taskset -c 0); the others' CPU figures are for information.
    for (const Op& op : ops)
        op.pairs.print(op.name, "memcpy of the frame", 5.0, nullptr,
                       std::string(op.name) == "rotate-left" ? 3.0 : 0);
    return 0;
}
