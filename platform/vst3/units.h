// The VST 3 binary interface, part five: units and their program lists, the
// edit controller's extension a host asks for the plug-in's programs.
#pragma once

#include <cstddef>

#include "platform/vst3/controller.h"

namespace vst3 {

using ProgramListID = int32;
using CString = const char*;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};

struct IUnitInfo : FUnknown {
    virtual int32 V3_API getUnitCount() = 0;
    virtual tresult V3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 V3_API getProgramListCount() = 0;
    virtual tresult V3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult V3_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult V3_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                          String128 attributeValue) = 0;
    virtual tresult V3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult V3_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                               String128 name) = 0;
    virtual UnitID V3_API getSelectedUnit() = 0;
    virtual tresult V3_API selectUnit(UnitID unitId) = 0;
    virtual tresult V3_API getUnitByBus(int32 type, int32 dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    virtual tresult V3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};
constexpr Uid kIUnitInfoIid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

static_assert(offsetof(UnitInfo, programListId) == 264 && sizeof(UnitInfo) == 268);
static_assert(offsetof(ProgramListInfo, programCount) == 260 && sizeof(ProgramListInfo) == 264);

}  // namespace vst3
