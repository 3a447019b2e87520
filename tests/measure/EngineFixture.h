// Shared set-up of the engine tests: a fake camera view that records what the
// engine asks of it, and canvases that keep every drawing call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/core/MeasureEngine.h"
#include "measure/core/RecordingCanvas.h"

namespace measure_test {

using namespace ravo::measure;

// Encodes each UTF-16 code unit as 1, 2 or 3 UTF-8 bytes by its range. For example, U+00B5 becomes
// 0xC2 0xB5.
inline std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct FakeHost : MeasureHost {
    // Each row's cells are turned to UTF-8 by narrow.
    std::vector<std::vector<std::string>> table;  // rows as they stand in the table
    int clears = 0;
    int overlayPushes = 0;
    int calibrationFreezeToggles = 0;
    // Stays -1 until the engine reports a calibration distance.
    float calibrationPixels = -1;
    void addTableRow(const MeasureRowTexts& r) override {
        std::vector<std::string> row;
        for (const auto& cell : r.cells) row.push_back(narrow(cell));
        table.push_back(row);
    }
    void clearTable() override {
        table.clear();
        ++clears;
    }
    // Only the number of overlays is kept, not the images.
    void pushOverlay(const ravo::Image24&) override { ++overlayPushes; }
    void toggleCalibrationFreeze() override { ++calibrationFreezeToggles; }
    void calibrationDistanceChanged(float px) override { calibrationPixels = px; }
};

// Records the calls of every canvas the engine opens; `last` holds those of the latest one.
struct CanvasLog {
    std::vector<RecordingCanvas::Call> last;
    std::vector<RecordingCanvas::Call> all;
};

class LoggingCanvas : public RecordingCanvas {
public:
    LoggingCanvas(CanvasLog& log, int w, int h) : RecordingCanvas(w, h), log_(log) {}
    // Copies the calls on destruction, so log.last changes only when the engine drops a canvas.
    ~LoggingCanvas() override {
        log_.last = calls;
        log_.all.insert(log_.all.end(), calls.begin(), calls.end());
    }

private:
    CanvasLog& log_;
};

class EngineTest : public ::testing::Test {
protected:
    // host and records are declared before engine, so they are constructed before it receives
    // them, and this order must stay.
    EngineTest() : engine(host, records) {
        engine.setViewSize(640, 480);
        engine.setLiveImageSize(640, 480);
        engine.EntryMeasurementMode();
    }

    // Until this is called the engine keeps its own canvases, and the log stays empty.
    void record() {
        engine.setCanvasFactory([this](ravo::Image24& img) -> std::unique_ptr<Canvas> {
            return std::make_unique<LoggingCanvas>(log, img.width(), img.height());
        });
    }

    void setScale(float viewWidth, float viewHeight, short unit = 0) {
        // Reads the current scale first, so fields other than the three set here keep their
        // values.
        MeasureScale s = engine.scale();
        s.ViewWidth = viewWidth;
        s.ViewHeight = viewHeight;
        s.ScaleUnit = unit;
        engine.setScale(s);
    }

    static MouseEvent ev(int x, int y, MouseButton b = MouseButton::Left, bool shift = false,
                         bool ctrl = false) {
        return MouseEvent{x, y, b, shift, ctrl};
    }
    void press(int x, int y, bool shift = false, bool ctrl = false) {
        engine.dsVideoWindowMouseDown(ev(x, y, MouseButton::Left, shift, ctrl));
    }
    void move(int x, int y, bool shift = false, bool ctrl = false) {
        engine.dsVideoWindowMouseMove(ev(x, y, MouseButton::Left, shift, ctrl));
    }
    void release(int x, int y, MouseButton b = MouseButton::Left, bool shift = false,
                 bool ctrl = false) {
        engine.dsVideoWindowMouseUp(ev(x, y, b, shift, ctrl));
    }
    // One click: press, move onto the spot, release (as a real pointer does).
    void click(int x, int y, bool shift = false, bool ctrl = false) {
        press(x, y, shift, ctrl);
        move(x, y, shift, ctrl);
        release(x, y, MouseButton::Left, shift, ctrl);
    }
    // For a non-left button no press is sent, only the move and the release.
    void moveClick(int x, int y, MouseButton b = MouseButton::Left, bool shift = false,
                   bool ctrl = false) {
        move(x, y, shift, ctrl);
        if (b == MouseButton::Left) engine.dsVideoWindowMouseDown(ev(x, y, b, shift, ctrl));
        release(x, y, b, shift, ctrl);
    }
    // The texts drawn by the latest canvas.
    std::vector<std::string> lastTexts() const {
        std::vector<std::string> out;
        for (const auto& c : log.last)
            if (c.kind == RecordingCanvas::Kind::Text) out.push_back(narrow(c.text));
        return out;
    }
    const RecordingCanvas::Call* lastText(const std::string& prefix) const {
        // rfind(prefix, 0) == 0 is a starts-with test. The returned pointer is valid only until
        // the next canvas replaces log.last.
        for (const auto& c : log.last)
            if (c.kind == RecordingCanvas::Kind::Text && narrow(c.text).rfind(prefix, 0) == 0)
                return &c;
        return nullptr;
    }

    FakeHost host;
    MeasureRecords records;
    MeasureEngine engine;
    CanvasLog log;
};

}  // namespace measure_test
