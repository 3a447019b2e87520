// Program-wide settings of the overlay tools: the cross-hair figures and the compare
// reference laid over the live picture. Colours are 0x00BBGGRR values.
#pragma once

#include <QString>
#include <cstdint>

extern std::uint32_t OverlayKeyColor;  // colour key of an empty overlay and of the figures
extern std::uint32_t CrossLineColor;   // pen of the figures; white is kept as 0xFFFFFE
extern std::uint32_t KnockoutColor;    // colour key of the compare overlay
extern std::int32_t CrossHairSize, CrossAreaSize, CrossRectSize, CrossCircleSize;
extern std::int32_t CompareMode;  // 0 blend, 1 left, 2 right, 3 top, 4 bottom strip
extern QString CompareReferencePath;
extern std::int32_t CompareReferenceWidth, CompareReferenceHeight;
extern std::int32_t CompareStripSize, CompareStripOffset;

class QColor;
namespace ravo::camera {
// Overlay colours between the 0x00BBGGRR values above and the toolkit's colours.
QColor toQColor(std::uint32_t colour);
std::uint32_t fromQColor(const QColor& colour);
}  // namespace ravo::camera
