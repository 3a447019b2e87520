/*
 * Writes an OpenDML AVI clip in one pass. `open` writes a RIFF "AVI " holding a header block with
 * zero counts, then an open "movi" list. `addFrame` encodes a picture (JPEG, or raw rows flipped
 * bottom-up) and `addEncodedFrame` appends it as a chunk, keeping its offset in the current
 * segment. When a chunk would push a segment past `riffLimit_`, `finishSegment` closes the segment
 * with its index and patched sizes, and `startSegment` opens an "AVIX" RIFF. `close` finishes the
 * last segment and rewrites the header block at offset 12 with the real counts and super index.
 * `end_` is the file's logical end; every write elsewhere seeks back to it.
 */
#include "platform/avi/AviWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/JpegFile.h"

namespace ravo::avi {

namespace {

// Little-endian byte builder for the RIFF structures.
struct Bytes {
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u16(std::uint16_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void fcc(const char* f) { b.insert(b.end(), f, f + 4); }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
    void append(const std::vector<std::uint8_t>& o) { b.insert(b.end(), o.begin(), o.end()); }
    // Overwrites four bytes already in `b`, little-endian, for sizes known only once the rest is
    // built; `at + 3` must lie inside `b`.
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// Each idx1 entry is four 32-bit fields: chunk id, flags, offset and size.
constexpr std::uint32_t kIdx1Entry = 16;
// AVIF_HASINDEX in the avih flags: the file carries an idx1 index.
constexpr std::uint32_t kAvihHasIndex = 0x10;
// AVIIF_KEYFRAME: every idx1 entry is marked a key frame.
constexpr std::uint32_t kIdx1KeyFrame = 0x10;

// Packs the four characters so that, written with `u32`, they come out in their own order:
// `fourcc("MJPG")` writes the bytes 'M','J','P','G'.
std::uint32_t fourcc(const char* f) {
    return std::uint32_t(std::uint8_t(f[0])) | std::uint32_t(std::uint8_t(f[1])) << 8 |
           std::uint32_t(std::uint8_t(f[2])) << 16 | std::uint32_t(std::uint8_t(f[3])) << 24;
}

// Chunk header plus data plus a pad byte to keep chunks even: 1001 data bytes take 8 + 1001 + 1 =
// 1010.
std::uint64_t chunkBytesFor(std::size_t dataSize) {
    return 8 + dataSize + (dataSize & 1);
}

}  // namespace

bool needsNewRiff(std::uint64_t riffStart, std::uint64_t riffEnd, std::uint64_t chunkBytes,
                  std::size_t entriesInSegment, std::uint64_t limit) {
    // A segment's first chunk is always taken, however large, so a segment is never left empty.
    if (entriesInSegment == 0) return false;
    // The segment must still hold its standard index and, for the first RIFF, the
    // idx1 entries; both grow by one entry with this chunk.
    const std::uint64_t grown = (riffEnd - riffStart) + chunkBytes +
                                standardIndexBytes(entriesInSegment + 1) + 8 +
                                kIdx1Entry * (entriesInSegment + 1);
    // Example: 1000 bytes so far, a 1010-byte chunk and 2 entries give 1000 + 1010 + 56 + 8 + 48 =
    // 2122, so a new RIFF starts when the limit is below 2122.
    return grown > limit;
}

std::uint64_t standardIndexBytes(std::size_t n) {
    // 8-byte chunk header, 24 bytes of index header, then 8 per entry: 3 entries take 56.
    return 8 + 24 + 8 * static_cast<std::uint64_t>(n);
}

std::vector<std::uint8_t> standardIndexChunk(const char chunkId[4],
                                             std::span<const ChunkEntry> entries) {
    // Entry offsets are relative to `base`, set 8 below the lowest data offset, at that chunk's
    // header. Data at 2048 and 3066 give base 2040 and entries 8 and 1026. With no entries, base
    // stays 0.
    std::uint64_t base = 0;
    if (!entries.empty()) {
        base = entries.front().dataOffset;
        for (const ChunkEntry& e : entries) base = std::min(base, e.dataOffset);
        base -= 8;
    }
    Bytes o;
    o.fcc("ix00");
    o.u32(static_cast<std::uint32_t>(standardIndexBytes(entries.size()) - 8));
    o.u16(2);  // longs per entry
    o.u8(0);   // sub type
    o.u8(1);   // AVI_INDEX_OF_CHUNKS
    o.u32(static_cast<std::uint32_t>(entries.size()));
    o.fcc(chunkId);
    o.u64(base);
    o.u32(0);
    for (const ChunkEntry& e : entries) {
        o.u32(static_cast<std::uint32_t>(e.dataOffset - base));
        o.u32(e.size & 0x7FFFFFFF);  // bit 31 clear: a key frame
    }
    return o.b;
}

// Always writes `kSuperIndexSlots` slots, unused ones zeroed, so the header block is the same
// length at open (no segments) and at close and can be overwritten in place. Each used slot gives
// an ix chunk's offset, its size and its frame count.
std::vector<std::uint8_t> superIndexChunk(const char chunkId[4], std::span<const SuperEntry> used) {
    Bytes o;
    o.fcc("indx");
    o.u32(24 + 16 * kSuperIndexSlots);
    o.u16(4);  // longs per entry
    o.u8(0);
    o.u8(0);  // AVI_INDEX_OF_INDEXES
    o.u32(static_cast<std::uint32_t>(used.size()));
    o.fcc(chunkId);
    o.zeros(12);
    for (int i = 0; i < kSuperIndexSlots; ++i) {
        if (i < static_cast<int>(used.size())) {
            o.u64(used[i].offset);
            o.u32(used[i].size);
            o.u32(used[i].duration);
        } else {
            o.zeros(16);
        }
    }
    return o.b;
}

// `riffLimit_` bounds the size of each RIFF segment (see needsNewRiff).
AviWriter::AviWriter(std::uint64_t riffLimit) : riffLimit_(riffLimit) {}

AviWriter::~AviWriter() {
    if (file_) close();
}

// Failure is sticky and only the first message is kept, so the root cause survives later errors.
void AviWriter::fail(const std::string& what) {
    if (!failed_) error_ = what;
    failed_ = true;
}

// Overwrites earlier bytes, then seeks back to `end_` so the next append lands at the end.
bool AviWriter::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fwrite(data, 1, size, file_) != size) {
        fail(std::string("Cannot write the video file: ") + std::strerror(errno));
        fseeko(file_, static_cast<off_t>(end_), SEEK_SET);
        return false;
    }
    if (fseeko(file_, static_cast<off_t>(end_), SEEK_SET) != 0) return false;
    return true;
}

bool AviWriter::append(const void* data, std::size_t size) {
    if (size == 0) return true;
    // Flushing on each append means a failure shows up here, before `end_` moves past bytes that
    // may not be on disk.
    if (std::fwrite(data, 1, size, file_) != size || std::fflush(file_) != 0) {
        // Saved before clearerr and ftruncate can change errno.
        const int err = errno;
        // Cut the file back to the last whole structure so nothing half-written stays.
        std::clearerr(file_);
        if (ftruncate(fileno(file_), static_cast<off_t>(end_)) != 0) {
            // Nothing more can be done here; the indexes still describe whole frames only.
        }
        fseeko(file_, static_cast<off_t>(end_), SEEK_SET);
        fail(std::string("Cannot write the video file: ") + std::strerror(err ? err : EIO));
        return false;
    }
    end_ += size;
    return true;
}

// Builds the hdrl LIST: avih, one strl (strh, strf and the super index), then the odml LIST with
// dmlh. Every part has a fixed length, so the block built at open and the one rebuilt at close are
// the same size.
std::vector<std::uint8_t> AviWriter::headerBlock() const {
    const VideoFormat& f = format_;
    const bool mjpg = f.codec == VideoCodec::Mjpg;
    const std::uint32_t stride = static_cast<std::uint32_t>(Image24::strideFor(f.width));
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(f.height);
    // The largest chunk written so far. Before any frame it is a guess: a quarter of the raw image
    // for MJPG, the whole image for DIB.
    const std::uint32_t suggested =
        static_cast<std::uint32_t>(maxChunk_ ? maxChunk_ : (mjpg ? imageSize / 4 : imageSize));
    // avih counts only the first RIFF's frames; the dmlh below holds the total across all
    // segments.
    const std::uint32_t firstFrames =
        segments_.empty() ? 0 : static_cast<std::uint32_t>(segments_.front().chunks.size());

    Bytes o;
    o.fcc("LIST");
    o.u32(0);  // patched below
    o.fcc("hdrl");

    o.fcc("avih");
    o.u32(56);
    // Microseconds per frame: scale 1, rate 25 gives 40000.
    o.u32(static_cast<std::uint32_t>(std::llround(1e6 * f.scale / f.rate)));
    // Bytes per second, estimated as the largest chunk times frames per second, capped at 32 bits.
    o.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(
        0xFFFFFFFFu, std::uint64_t(suggested) * f.rate / std::max<std::uint32_t>(1, f.scale))));
    o.u32(0);
    o.u32(kAvihHasIndex);
    o.u32(firstFrames);
    o.u32(0);
    o.u32(1);
    o.u32(suggested);
    o.u32(static_cast<std::uint32_t>(f.width));
    o.u32(static_cast<std::uint32_t>(f.height));
    o.zeros(16);

    Bytes strl;
    strl.fcc("LIST");
    strl.u32(0);
    strl.fcc("strl");
    strl.fcc("strh");
    strl.u32(56);
    strl.fcc("vids");
    strl.fcc(mjpg ? "MJPG" : "DIB ");
    strl.u32(0);  // flags
    strl.u16(0);  // priority
    strl.u16(0);  // language
    strl.u32(0);  // initial frames
    strl.u32(f.scale);
    strl.u32(f.rate);
    strl.u32(0);  // start
    strl.u32(totalFrames_);
    strl.u32(suggested);
    strl.u32(0xFFFFFFFF);  // quality: default
    strl.u32(0);           // sample size: varies
    strl.u16(0);
    strl.u16(0);
    strl.u16(static_cast<std::uint16_t>(f.width));
    strl.u16(static_cast<std::uint16_t>(f.height));

    strl.fcc("strf");
    strl.u32(40);
    strl.u32(40);
    strl.u32(static_cast<std::uint32_t>(f.width));
    strl.u32(static_cast<std::uint32_t>(f.height));  // positive: rows bottom-up
    strl.u16(1);
    strl.u16(24);
    // Compression: MJPG, or 0 for uncompressed RGB.
    strl.u32(mjpg ? fourcc("MJPG") : 0);
    strl.u32(imageSize);
    strl.zeros(16);

    strl.append(superIndexChunk(chunkId_, super_));
    // The strl size is known only after the super index is appended; it excludes the 8-byte LIST
    // header.
    strl.patch32(4, static_cast<std::uint32_t>(strl.b.size() - 8));
    o.append(strl.b);

    o.fcc("LIST");
    // "odml" fourcc (4) + dmlh header (8) + dmlh body (248).
    o.u32(4 + 8 + 248);
    o.fcc("odml");
    o.fcc("dmlh");
    o.u32(248);
    o.u32(totalFrames_);
    o.zeros(244);

    o.patch32(4, static_cast<std::uint32_t>(o.b.size() - 8));
    return o.b;
}

bool AviWriter::open(const std::string& path, const VideoFormat& format) {
    return open(path, format, -1);
}

// An adopted `fd` is closed on every failure path and owned by `file_` on success; the caller must
// not close it. Width and height are capped at 32767 so they fit the 16-bit frame rectangle in
// strh.
bool AviWriter::open(const std::string& path, const VideoFormat& format, int fd) {
    if (file_) close();
    failed_ = false;
    error_.clear();
    if (format.width <= 0 || format.height <= 0 || format.width > 32767 || format.height > 32767 ||
        format.scale == 0 || format.rate == 0) {
        fail("Unusable video format");
        if (fd >= 0) ::close(fd);
        return false;
    }
    format_ = format;
    // "00dc" marks compressed frames, "00db" uncompressed DIB frames.
    std::memcpy(chunkId_, format.codec == VideoCodec::Mjpg ? "00dc" : "00db", 4);
    path_ = path;
    end_ = 0;
    maxChunk_ = 0;
    totalFrames_ = 0;
    segments_.clear();
    super_.clear();
    // An adopted descriptor is the caller's freshly created (empty) file: nothing is
    // truncated through it.
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : std::fopen(path.c_str(), "wb");
    if (!file_) {
        fail(std::string("Cannot create the video file: ") + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (!startSegment()) {
        std::fclose(file_);
        file_ = nullptr;
        // A file that did not even get its first segment is removed.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Only the first segment carries the header block. The RIFF and movi sizes are written as 0 and
// patched by finishSegment. `moviStart` is the offset of the movi LIST header.
bool AviWriter::startSegment() {
    Segment s;
    s.riffStart = end_;
    Bytes o;
    o.fcc("RIFF");
    o.u32(0);
    o.fcc(segments_.empty() ? "AVI " : "AVIX");
    if (segments_.empty()) {
        o.append(headerBlock());
    }
    s.moviStart = end_ + o.b.size();
    o.fcc("LIST");
    o.u32(0);
    o.fcc("movi");
    if (!append(o.b.data(), o.b.size())) return false;
    segments_.push_back(std::move(s));
    return true;
}

// Order matters: the ix00 chunk goes inside the movi list, so the movi size is patched only after
// it. idx1 then follows movi in the first RIFF only, and the RIFF size is patched last, covering
// both.
bool AviWriter::finishSegment(Segment& s) {
    const bool first = &s == &segments_.front();
    // The segment's standard index closes its movi list.
    const std::uint64_t ixOffset = end_;
    const auto ix = standardIndexChunk(chunkId_, s.chunks);
    if (!append(ix.data(), ix.size())) return false;
    if (super_.size() >= kSuperIndexSlots) {
        fail("The video file has too many segments");
        return false;
    }
    super_.push_back({ixOffset, static_cast<std::uint32_t>(ix.size()),
                      static_cast<std::uint32_t>(s.chunks.size())});
    Bytes size;
    // Covers the "movi" fourcc, every chunk and the ix00 just appended.
    size.u32(static_cast<std::uint32_t>(end_ - s.moviStart - 8));
    if (!writeAt(s.moviStart + 4, size.b.data(), 4)) return false;

    if (first) {
        Bytes idx;
        idx.fcc("idx1");
        idx.u32(static_cast<std::uint32_t>(kIdx1Entry * s.chunks.size()));
        const std::uint64_t moviData = s.moviStart + 8;
        for (const ChunkEntry& e : s.chunks) {
            idx.fcc(chunkId_);
            idx.u32(kIdx1KeyFrame);
            // idx1 offsets count from the "movi" fourcc to the chunk header. With movi at 2036,
            // the fourcc sits at 2044 and a first chunk header at 2048 gets offset 4.
            idx.u32(static_cast<std::uint32_t>(e.dataOffset - 8 - moviData));
            idx.u32(e.size);
        }
        if (!append(idx.b.data(), idx.b.size())) return false;
    }
    Bytes riff;
    riff.u32(static_cast<std::uint32_t>(end_ - s.riffStart - 8));
    return writeAt(s.riffStart + 4, riff.b.data(), 4);
}

bool AviWriter::addFrame(const Image24& frame) {
    if (!file_ || failed_) {
        if (!failed_) fail("The video file is not open");
        return false;
    }
    // A size mismatch sets `error_` but not `failed_`, so later frames can still be added.
    if (frame.width() != format_.width || frame.height() != format_.height) {
        error_ = "The picture's size differs from the video's";
        return false;
    }
    if (format_.codec == VideoCodec::Mjpg) {
        std::string why;
        if (!ravo::encodeJpeg(frame, format_.jpegQuality, scratch_, &why)) {
            error_ = "Cannot compress the picture: " + why;
            return false;
        }
    } else {
        const std::size_t stride = static_cast<std::size_t>(frame.stride());
        scratch_.resize(stride * static_cast<std::size_t>(frame.height()));
        // Positive height in strf means bottom-up rows, so picture row y goes to stored row
        // height-1-y.
        for (int y = 0; y < frame.height(); ++y)
            std::memcpy(scratch_.data() + stride * (frame.height() - 1 - y), frame.row(y), stride);
    }
    return addEncodedFrame(scratch_.data(), scratch_.size());
}

bool AviWriter::addEncodedFrame(const std::uint8_t* data, std::size_t size) {
    if (!file_ || failed_) {
        if (!failed_) fail("The video file is not open");
        return false;
    }
    // Keeps bit 31 clear, which marks a key frame in the standard index. Like a size mismatch,
    // this rejects only this frame.
    if (size > 0x7FFFFFF0u) {
        error_ = "The frame is too large";
        return false;
    }
    const std::uint64_t bytes = chunkBytesFor(size);
    Segment* s = &segments_.back();
    if (needsNewRiff(s->riffStart, end_, bytes, s->chunks.size(), riffLimit_)) {
        if (!finishSegment(*s) || !startSegment()) return false;
        // Re-fetched because `startSegment` pushed onto `segments_`, which may have moved its
        // elements.
        s = &segments_.back();
    }
    Bytes head;
    head.fcc(chunkId_);
    head.u32(static_cast<std::uint32_t>(size));
    const std::uint64_t start = end_;
    const std::uint8_t pad = 0;
    if (std::fwrite(head.b.data(), 1, 8, file_) != 8 || std::fwrite(data, 1, size, file_) != size ||
        ((size & 1) && std::fwrite(&pad, 1, 1, file_) != 1)) {
        const int err = errno;
        std::clearerr(file_);
        std::fflush(file_);
        // Cuts off the partly written chunk so the file ends at the last whole frame.
        if (ftruncate(fileno(file_), static_cast<off_t>(start)) != 0) {
            // The indexes describe whole frames only; a tail past them is ignored by readers.
        }
        fseeko(file_, static_cast<off_t>(start), SEEK_SET);
        fail(std::string("Cannot write the video file: ") + std::strerror(err ? err : EIO));
        return false;
    }
    end_ = start + bytes;
    // Records where the data starts (past the 8-byte header) and its unpadded size, as the indexes
    // need.
    s->chunks.push_back({start + 8, static_cast<std::uint32_t>(size)});
    maxChunk_ = std::max<std::uint64_t>(maxChunk_, size);
    ++totalFrames_;
    return true;
}

// Returns false when not open. An earlier failure is cleared for the finishing writes so the
// frames already written still get indexes and real counts. That failure's message and a false
// result are then restored, even if finishing worked.
bool AviWriter::close() {
    if (!file_) return false;
    const bool hadFailed = failed_;
    const std::string earlierError = error_;
    // Finish with the frames that were written, even after a failed write.
    failed_ = false;
    bool ok = std::fflush(file_) == 0 && finishSegment(segments_.back());
    if (ok) {
        const auto hdrl = headerBlock();
        // Offset 12 follows "RIFF", its size and "AVI ", where the first header block was written.
        ok = writeAt(12, hdrl.data(), hdrl.size());
    }
    if (std::fclose(file_) != 0 && ok) {
        fail(std::string("Cannot close the video file: ") + std::strerror(errno));
        ok = false;
    }
    file_ = nullptr;
    if (hadFailed) {
        failed_ = true;
        error_ = earlierError;
    }
    return ok && !hadFailed;
}

}  // namespace ravo::avi
