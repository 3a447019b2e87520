// Which frames of a video stream are key frames (pictures a player can start decoding
// from), told from the stream's compression code and each frame's own first bytes. An
// index that flags a frame as a key frame when it is not makes every seek to it show a
// broken picture, so a frame is flagged only when its bitstream says so; a code whose
// bitstream is not understood here has only its first frame flagged (seeks then decode
// from the start, slower but right).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravo::avi {

class KeyFrameRule {
public:
    // handler: the stream header's handler code; compression: the format's compression
    // code (4 zero bytes for plain RGB). Either may be null.
    KeyFrameRule(const unsigned char* handler, const unsigned char* compression);

    // Whether the frame whose data begins with `head` (up to `size` bytes of it, at most
    // kHeadBytes) is a key frame. `first` is true for the stream's first frame.
    bool isKeyFrame(const std::uint8_t* head, std::size_t size, bool first) const;

    // How many leading bytes of a frame isKeyFrame wants to see for this code: none when
    // every frame (or only the first) is a key frame, a few for a picture header at the
    // start, more where the picture may come after parameter sets and a long encoder
    // message (H.264). Never more than kHeadBytes.
    std::size_t headBytes() const;
    static constexpr std::size_t kHeadBytes = 4096;

    enum class Kind { IntraOnly, Mpeg4Part2, MsMpeg4, Wmv2, H263, H264, Mpeg12, Vp8, Unknown };
    Kind kind() const { return kind_; }

private:
    Kind kind_ = Kind::Unknown;
};

}  // namespace ravo::avi
