#include "measure/core/MeasureRecords.h"

DrawObjectData DrawObjectData::startValues() {
    DrawObjectData d;
    d.DrawDisabled = true;
    d.PenColor = 0xFF0000;
    d.PenWidth = 1;
    d.Tool = 1;
    return d;
}

MeasureInfoData MeasureInfoData::startValues() {
    MeasureInfoData m;
    m.TextColor = 0xFF0000;
    m.Precision = 3;
    m.DisplayUnit = true;
    m.LineInfo = m.CircleInfo = m.EllipseInfo = m.ArcInfo = m.ArchInfo = m.PolygonInfo = 1;
    return m;
}

namespace ravo::measure {

MeasureRecords& sharedRecords() {
    static MeasureRecords records;
    return records;
}

}  // namespace ravo::measure
