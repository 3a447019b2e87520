/*
 * Stores each drawing call as a Call that holds its kind, its integer arguments, any text, and
 * by-value copies of the pen, brush and font in force at that moment, so later state changes leave
 * earlier entries unchanged. Text metrics are forwarded to the raster font functions, so layout
 * measured here matches a RasterCanvas. describe turns one entry into a short string, and
 * described maps every entry through it.
 */
#include "measure/core/RecordingCanvas.h"

#include "measure/core/RasterCanvas.h"

namespace ravo::measure {

void RecordingCanvas::add(Kind k, std::vector<int> args) {
    // The empty braces leave the text field empty; only textOut stores text.
    calls.push_back(Call{k, std::move(args), {}, pen, brush, font});
}

void RecordingCanvas::textOut(int x, int y, const std::u16string& text) {
    calls.push_back(Call{Kind::Text, {x, y}, text, pen, brush, font});
}

int RecordingCanvas::textWidth(const std::u16string& text) {
    return rasterTextWidth(font, text);
}
int RecordingCanvas::textHeight(const std::u16string&) {
    return rasterTextHeight(font);
}

std::string RecordingCanvas::Call::describe() const {
    // Indexed by the Kind value, so this order must follow the enum: Line, Ellipse, Arc,
    // Rectangle, Text.
    static const char* names[] = {"line", "ellipse", "arc", "rectangle", "text"};
    std::string s = names[static_cast<int>(kind)];
    for (int a : args) s += " " + std::to_string(a);
    if (kind == Kind::Text) {
        s += " ";
        for (char16_t c : text) {
            // Each UTF-16 unit is written on its own as one, two or three UTF-8 bytes; for example
            // the degree sign 0xB0 becomes 0xC2 0xB0.
            if (c < 0x80) {
                s += static_cast<char>(c);
            } else {  // UTF-8 for the few non-ASCII label signs
                if (c < 0x800) {
                    s += static_cast<char>(0xC0 | (c >> 6));
                } else {
                    s += static_cast<char>(0xE0 | (c >> 12));
                    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                }
                s += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return s;
}

std::vector<std::string> RecordingCanvas::described() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& c : calls) out.push_back(c.describe());
    return out;
}

}  // namespace ravo::measure
