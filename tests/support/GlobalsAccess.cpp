// The stored values behind setGlobal() and settingsRecord().
//
// A member pointer named as the argument of an explicit instantiation is not checked
// for access; the friend each instantiation defines hands the pointer to the tests.
// The friend of a class template is made only where it is called, hence pointer(), and
// kept in this file's object for the tests' calls from elsewhere. The program itself is
// never built with this file.
#include "tests/support/GlobalsAccess.h"

class TCompressorFilterDlg;
class TVideoCameraDS;

template <class Tag, typename Tag::Pointer P>
struct Reach {
    friend __attribute__((used)) typename Tag::Pointer valueOf(Tag) { return P; }
    static typename Tag::Pointer pointer() { return valueOf(Tag{}); }
};

#define RAVO_REACH_OWNED(Owner, T) \
    template struct Reach<OwnedValue<Owner, T>, &Owned<Owner, T>::value_>;

RAVO_REACH_OWNED(CameraController, bool)
RAVO_REACH_OWNED(HeadController, bool)
RAVO_REACH_OWNED(MeasureController, bool)
RAVO_REACH_OWNED(MeasureController, std::string)
RAVO_REACH_OWNED(StillEditor, bool)
RAVO_REACH_OWNED(StillEditor, std::int32_t)
RAVO_REACH_OWNED(StillsController, QString)
RAVO_REACH_OWNED(StillsController, bool)
RAVO_REACH_OWNED(StillsController, ravo::Image24)
RAVO_REACH_OWNED(StillsController, std::int32_t)
RAVO_REACH_OWNED(TCompressorFilterDlg, std::int32_t)
RAVO_REACH_OWNED(TMainForm, bool)
RAVO_REACH_OWNED(TMainForm, std::string)
RAVO_REACH_OWNED(TMainForm, std::uint8_t)
RAVO_REACH_OWNED(TVideoCameraDS, std::int32_t)
RAVO_REACH_OWNED(ToolsController, bool)

#undef RAVO_REACH_OWNED

template struct Reach<SettingsRecordFunction, &ravo::settings::SettingsOwner::record>;
