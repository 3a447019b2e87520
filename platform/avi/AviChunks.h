// The walk over the chunks of a RIFF AVI file, shared by everything that reads one: the
// clip reader, the finishing of clips a writer left unfinished and the start-up repair's
// look at a clip's header.
//
// A RIFF file is a row of chunks (a four-letter id, a 32-bit size, the data, a pad byte
// after odd sizes); a "RIFF" or "LIST" chunk holds a type and a row of its own. A walk
// reads one chunk header at a time between two offsets, from a file (positioned reads) or
// from bytes in memory, and never reads past its end or the end of the bytes. Each step
// moves past a whole chunk, at least its 8-byte header, so a walk ends whatever sizes the
// chunks claim: a size of zero steps 8 bytes, a size past the end ends the walk. Whether
// a chunk's data lies whole within the walk is for the caller to ask: a file whose writer
// was cut short has lists whose sizes run past its end, and the chunks in them are wanted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ravo::avi {

std::uint32_t le32(const unsigned char* p);
std::uint16_t le16(const unsigned char* p);
bool isFourcc(const unsigned char* p, const char* fourcc);

// The bytes a walk reads: an open file, up to the size it is given (its size when it was
// looked at), or a block in memory.
class RiffBytes {
public:
    RiffBytes() = default;
    RiffBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    RiffBytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::uint64_t size() const { return size_; }
    // Reads n bytes at `at`; false when they do not all lie within the bytes or the file
    // cannot be read.
    bool read(std::uint64_t at, void* out, std::size_t n) const;

private:
    int fd_ = -1;
    const unsigned char* data_ = nullptr;
    std::uint64_t size_ = 0;
};

struct RiffChunk {
    std::uint64_t at = 0;        // where its header lies
    std::uint32_t size = 0;      // its data's size as written
    unsigned char id[4] = {};    // "LIST", "strh", "00dc"...
    unsigned char type[4] = {};  // a list's type ("hdrl", "movi"); zeros when the 12-byte
                                 // header does not lie within the walk

    bool is(const char* fourcc) const { return isFourcc(id, fourcc); }
    // A "LIST" chunk of the given type.
    bool isList(const char* listType) const { return is("LIST") && isFourcc(type, listType); }
    std::uint64_t data() const { return at + 8; }
    std::uint64_t dataEnd() const { return at + 8 + size; }
    std::uint64_t next() const { return dataEnd() + (size & 1); }
};

class RiffWalk {
public:
    RiffWalk() = default;
    // The chunks from `begin` up to `end`, bounded by the end of the bytes.
    RiffWalk(const RiffBytes& bytes, std::uint64_t begin, std::uint64_t end);

    // The chunk at the walk's place, which then moves past it. False when no chunk header
    // lies whole before the end, or it cannot be read.
    bool next(RiffChunk& chunk);
    // The same, but a chunk whose data runs past the end ends the walk.
    bool nextWhole(RiffChunk& chunk);
    // The chunks inside `list` (a chunk this walk gave), bounded by this walk's end.
    RiffWalk into(const RiffChunk& list) const;

    // Goes on from `at` (a writer's data that is known to follow there).
    void moveTo(std::uint64_t at) { at_ = at; }
    std::uint64_t end() const { return end_; }

private:
    RiffBytes bytes_;
    std::uint64_t at_ = 0, end_ = 0;
};

// Whether `id` names a frame of video stream `stream` (0 to 99): "NNdc" or "NNdb".
bool isFrameChunk(const unsigned char* id, int stream);

// Whether the bytes start as an AVI file does: "RIFF", a size, "AVI ".
bool isAviRiff(const RiffBytes& bytes);

// The first-level chunks of an AVI file's first segment, from its first on, up to the end
// of the bytes (a writer that stopped early leaves the segment's own size short): `visit`
// gets each and ends the walk by returning false. Nothing is visited when the bytes are not
// an AVI file.
template <typename Visit>
void walkAviHead(const RiffBytes& bytes, Visit visit) {
    if (!isAviRiff(bytes)) return;
    RiffWalk walk(bytes, 12, bytes.size());
    for (RiffChunk c; walk.next(c);)
        if (!visit(c)) return;
}

// The facts of a video stream, from its stream header ("strh") and format ("strf").
struct AviVideoStream {
    int number = -1;            // the stream's place in the header list: chunk ids "NNdc"
    char handler[5] = {};       // the stream header's handler code
    char compression[5] = {};   // the format's compression code ("MJPG"; "" for plain RGB)
    int width = 0, height = 0;  // height negative for top-down rows
    int bitCount = 0;
    std::uint32_t scale = 0, rate = 0;  // rate / scale frames per second
    std::uint32_t start = 0;            // the stream's first frame number
    std::uint32_t length = 0;           // frames, as the stream header says
};

// What the headers of an AVI file's first segment say.
struct AviHead {
    bool avi = false;  // "RIFF" <size> "AVI "
    // The first header list, when its size is believable (it is read whole) and it lies
    // whole in the file; no later one counts, as players take the first.
    std::optional<RiffChunk> hdrl;
    std::optional<RiffChunk> movi;  // the first "movi" list; its size may be a placeholder
    // The header list's chunk, header included (offsets in it are from hdrl->at); empty when
    // it could not be read.
    std::vector<unsigned char> headerList;
    // The video stream: the first stream list whose stream header says "vids" and that has a
    // format large enough to hold a picture's size. number -1: none (or one numbered past
    // the two digits chunk ids have).
    AviVideoStream video;
    std::size_t videoList = 0;  // where the video stream's "strl" lies in headerList
};
AviHead readAviHead(const RiffBytes& bytes);

}  // namespace ravo::avi
