/*
 * Holds the QZ32 head's table-driven arithmetic: the 15-row distance and field-of-view table
 * indexed by autofocus area, the mapping of a motor position to one of those areas, and the
 * captions and preset sizes taken from a row. The lens-correction tables for the two known sensor
 * chips are built on the first lookup and kept in function-local statics for the program's
 * lifetime, so the pointers handed out stay valid. lensPresetLink returns one shared record whose
 * functions callers assign.
 */
#include "devices/core/QZ32Head.h"

#include <algorithm>
#include <cmath>

namespace ravo::heads {

// Each field-of-view value lies 0.0001 above a whole hundredth of a millimetre, so the
// truncation to hundredths gives that hundredth.
const std::array<FovDistRow, 15> kFovDistTable = {{
    {2.3401f, 0.6701f, 2.13f, 6.64f},
    {2.5001f, 0.7001f, 2.26f, 6.74f},
    {2.7101f, 0.7301f, 2.44f, 6.84f},
    {2.9401f, 0.7601f, 2.62f, 6.96f},
    {3.2201f, 0.7901f, 2.85f, 7.1f},
    {3.5601f, 0.8301f, 3.13f, 7.28f},
    {3.9901f, 0.8701f, 3.49f, 7.46f},
    {4.5201f, 0.9101f, 3.91f, 7.66f},
    {5.1801f, 0.9601f, 4.46f, 7.88f},
    {6.1501f, 1.0101f, 5.25f, 8.1f},
    {7.4901f, 1.0701f, 6.37f, 8.35f},
    {9.5201f, 1.1401f, 8.02f, 8.65f},
    {13.2501f, 1.2201f, 11.1f, 9.0f},
    {21.8501f, 1.3101f, 18.1f, 9.35f},
    {26.1901f, 1.4101f, 21.8f, 9.85f},
}};

// Adds halfStep, caps at routeLength, divides by areaStep and clamps to 0..14. Example: lens 1,
// position 1000, halfStep 50, areaStep 120 gives 1050 / 120 = 8. On the 4X lens from position 1645
// on the route length itself is used, which with route 1800 and step 120 gives 15, clamped to 14.
// A zero areaStep gives area 0; the sum is taken in long long so it cannot overflow.
int areaFromPosition(int lensType, int motorPosition, int routeLength, int halfStep, int areaStep) {
    long long v = (lensType == 0 && motorPosition >= kLastArea4XFrom)
                      ? routeLength
                      : (long long)motorPosition + halfStep;
    if (v > routeLength) v = routeLength;
    long long area = areaStep != 0 ? v / areaStep : 0;
    if (area >= 15) area = 14;
    if (area < 0) area = 0;
    return int(area);
}

// An index outside 0..14 or a lens type other than 0 and 1 returns the default record. 10X uses
// millimetre distances and a field rounded to four decimals, 4X centimetre distances. Width
// truncates fov x 100: row 0 on 4X gives 234.01, so 234; height is 234 x 0.75 = 175.5, so 175 (or
// x 0.5625, so 131, for wide video); the caption reads "DIST:2.13cm FOV:2.34mm ".
FovDist fovDist(int lensType, int index, bool wideVideo) {
    FovDist out;
    if (index < 0 || index > 14 || (lensType != 0 && lensType != 1)) return out;
    const FovDistRow& row = kFovDistTable[std::size_t(index)];
    float fov;
    const char* unit;
    if (lensType == 1) {
        fov = std::round(row.fov10X * 10000.0f) / 10000.0f;
        out.dist = row.dist10X;
        unit = "mm";
    } else {
        fov = row.fov4X;
        out.dist = row.dist4X;
        unit = "cm";
    }
    out.valid = true;
    out.width = int(fov * 100.0f);
    out.caption = QStringLiteral("DIST:") + QString::asprintf("%2.2f%s ", double(out.dist), unit) +
                  QStringLiteral("FOV:") + QString::asprintf("%2.2f%s ", double(fov), "mm");
    out.height = int(float(out.width) * (wideVideo ? 0.5625f : 0.75f));
    return out;
}

// Uses the same row and units as fovDist but prints the table's field value directly, with the
// caller's words in front of each number; invalid input gives an empty string.
QString areaItemCaption(int lensType, int i, const QString& distanceWord, const QString& fovWord) {
    if (i < 0 || i > 14 || (lensType != 0 && lensType != 1)) return {};
    const FovDistRow& row = kFovDistTable[std::size_t(i)];
    const bool tenX = lensType == 1;
    return distanceWord +
           QString::asprintf(" %2.2f%s ", double(tenX ? row.dist10X : row.dist4X),
                             tenX ? "mm" : "cm") +
           fovWord + QString::asprintf(" %2.2f%s ", double(tenX ? row.fov10X : row.fov4X), "mm");
}

// With the default buttons (left 1, right 2): right held and right pressed is refused, right held
// and left pressed is accepted, and with the right button not held every press passes.
bool pressAccepted(int pressedButton, int heldButtons, int leftButton, int rightButton) {
    return !((heldButtons & rightButton) != 0 && pressedButton != leftButton);
}

namespace {

// Lens-shading tables. The 0x5640 sensor takes 62 bytes: a 6 x 6 luminance gain grid
// (strongest in the corners), a 5 x 5 chroma grid and the closing bytes 0, 0, 0, 34.
// The 0x5642 sensor takes 136 bytes of 5-bit gains: three 6 x 6 channel grids and the
// chroma rows. Each table index corrects a stronger fall-off than the one before.
std::vector<std::vector<std::uint8_t>> build5640() {
    // In each of the 10 tables cells 0..35 hold 4 + (4 + 12t) x r2 x r2, where r2 is the squared
    // distance from the grid centre (2.5, 2.5) divided by 12.5, the corner's value. A centre cell
    // gives r2 = 0.04 and so 4; a corner gives 8 in table 0 and 116 in table 9.
    std::vector<std::vector<std::uint8_t>> tables(10);
    for (int t = 0; t < 10; ++t) {
        std::vector<std::uint8_t>& tab = tables[std::size_t(t)];
        tab.resize(62);
        for (int i = 0; i < 36; ++i) {
            const double dx = (i % 6) - 2.5, dy = (i / 6) - 2.5;
            const double r2 = (dx * dx + dy * dy) / 12.5;  // 0 centre .. 1 corner
            tab[std::size_t(i)] = std::uint8_t(std::lround(4 + (4 + 12 * t) * r2 * r2));
        }
        for (int i = 36; i < 58; ++i) tab[std::size_t(i)] = std::uint8_t(0x22 + ((i * 3 + t) % 9));
        tab[58] = 0;
        tab[59] = 0;
        tab[60] = 0;
        tab[61] = 34;
    }
    const std::uint8_t start0[8] = {4, 6, 8, 8, 6, 4, 5, 6};
    const std::uint8_t start1[8] = {4, 7, 10, 10, 7, 4, 6, 7};
    // Tables 0 and 1 then have their first eight entries replaced by fixed values, overriding the
    // grid formula there.
    for (int i = 0; i < 8; ++i) {
        tables[0][std::size_t(i)] = start0[i];
        tables[1][std::size_t(i)] = start1[i];
    }
    return tables;
}

std::vector<std::vector<std::uint8_t>> build5642() {
    std::vector<std::vector<std::uint8_t>> tables(22);
    for (int t = 0; t < 22; ++t) {
        std::vector<std::uint8_t>& tab = tables[std::size_t(t)];
        tab.resize(136);
        for (int i = 0; i < 108; ++i) {
            const int cell = i % 36;
            const double dx = (cell % 6) - 2.5, dy = (cell / 6) - 2.5;
            const double r2 = (dx * dx + dy * dy) / 12.5;
            // Three copies of the 6 x 6 grid (cell = i % 36), each capped at 31 to stay within 5
            // bits: table 21's corner gives 16 + 23 x 0.7 = 32.1, rounded to 32, capped to 31,
            // while a centre cell in table 0 gives 16.
            tab[std::size_t(i)] =
                std::uint8_t(std::min<long>(31, std::lround(16 + (t + 2) * r2 * 0.7)));
        }
        // Taken modulo 32, so these entries also stay within 5 bits.
        for (int i = 108; i < 136; ++i) tab[std::size_t(i)] = std::uint8_t((i * 7 + t * 5) % 32);
    }
    const std::uint8_t start0[8] = {0, 3, 2, 6, 6, 6, 6, 0};
    const std::uint8_t start1[8] = {18, 18, 16, 16, 16, 16, 20, 20};
    for (int i = 0; i < 8; ++i) {
        tables[0][std::size_t(i)] = start0[i];
        tables[1][std::size_t(i)] = start1[i];
    }
    return tables;
}

}  // namespace

const std::vector<std::uint8_t>* lensCorrectionTable(int chipId, int index) {
    // Built on the first call only; the language makes this one-time initialisation hold even for
    // concurrent callers.
    static const auto t5640 = build5640();
    static const auto t5642 = build5642();
    const std::vector<std::vector<std::uint8_t>>* set = chipId == 0x5640   ? &t5640
                                                        : chipId == 0x5642 ? &t5642
                                                                           : nullptr;
    // An unknown chip id or an index outside the chosen set returns nullptr.
    if (!set || index < 0 || index >= int(set->size())) return nullptr;
    return &(*set)[std::size_t(index)];
}

LensPresetLink& lensPresetLink() {
    // One record for the whole program; its functions stay empty until someone assigns them.
    static LensPresetLink link;
    return link;
}

}  // namespace ravo::heads
