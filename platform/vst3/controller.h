// The VST 3 binary interface, part three: the edit controller (parameters,
// their texts, the controller's state and its views), the host's component
// handler it reports edits and changes to, and the host application.
#pragma once

#include <cstddef>

#include "platform/vst3/processing.h"

namespace vst3 {

struct IPlugView;

using UnitID = int32;
constexpr UnitID kRootUnitId = 0;

struct ParameterInfo {
    enum Flags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0: continuous; n: n + 1 discrete values
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// What a host re-reads after the plug-in tells it something changed.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

struct IComponentHandler : FUnknown {
    virtual tresult V3_API beginEdit(ParamID id) = 0;
    virtual tresult V3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult V3_API endEdit(ParamID id) = 0;
    virtual tresult V3_API restartComponent(int32 flags) = 0;
};
constexpr Uid kIComponentHandlerIid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

struct IEditController : IPluginBase {
    virtual tresult V3_API setComponentState(IBStream* state) = 0;
    virtual tresult V3_API setState(IBStream* state) = 0;
    virtual tresult V3_API getState(IBStream* state) = 0;
    virtual int32 V3_API getParameterCount() = 0;
    virtual tresult V3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult V3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult V3_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue V3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue V3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue V3_API getParamNormalized(ParamID id) = 0;
    virtual tresult V3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult V3_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* V3_API createView(FIDString name) = 0;
};
constexpr Uid kIEditControllerIid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

// The view name createView is asked for.
constexpr char kEditorViewType[] = "editor";

// The host's context object, passed to initialize.
struct IHostApplication : FUnknown {
    virtual tresult V3_API getName(String128 name) = 0;
    virtual tresult V3_API createInstance(TUID cid, TUID iid, void** object) = 0;
};
constexpr Uid kIHostApplicationIid = MakeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776 && sizeof(ParameterInfo) == 792);

}  // namespace vst3
