// The component's one unit and its program list: the preset library as the
// host's program browser shows it, chosen through the program-change
// parameter (plugin/vst3/program_list.h).
#include <cstring>
#include <string>

#include "effect/zandrel_effect.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/text16.h"

namespace {

constexpr const char* kUnitName = "Brumhold";
constexpr const char* kListName = "Presets";

}  // namespace

vst3::int32 V3_API Component::getUnitCount() { return 1; }

vst3::tresult V3_API Component::getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) {
    if (unitIndex != 0) return vst3::kInvalidArgument;
    info = {};
    info.id = vst3::kRootUnitId;
    info.parentUnitId = vst3::kNoParentUnitId;
    CopyToUtf16(info.name, kUnitName, 128);
    info.programListId = programs_.count() > 0 ? ProgramList::kListId : vst3::kNoProgramListId;
    return vst3::kResultOk;
}

vst3::int32 V3_API Component::getProgramListCount() { return programs_.count() > 0 ? 1 : 0; }

vst3::tresult V3_API Component::getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo& info) {
    if (listIndex != 0 || programs_.count() == 0) return vst3::kInvalidArgument;
    info = {};
    info.id = ProgramList::kListId;
    CopyToUtf16(info.name, kListName, 128);
    info.programCount = programs_.count();
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                               vst3::String128 name) {
    const presets::Program* program = listId == ProgramList::kListId ? programs_.at(programIndex) : nullptr;
    if (!program || !name) return vst3::kInvalidArgument;
    CopyToUtf16(name, program->name, 128);
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::getProgramInfo(vst3::ProgramListID, vst3::int32, vst3::CString, vst3::String128) {
    return vst3::kNotImplemented;
}

vst3::tresult V3_API Component::hasProgramPitchNames(vst3::ProgramListID, vst3::int32) { return vst3::kResultFalse; }

vst3::tresult V3_API Component::getProgramPitchName(vst3::ProgramListID, vst3::int32, vst3::int16, vst3::String128) {
    return vst3::kResultFalse;
}

vst3::UnitID V3_API Component::getSelectedUnit() { return vst3::kRootUnitId; }

vst3::tresult V3_API Component::selectUnit(vst3::UnitID unitId) {
    return unitId == vst3::kRootUnitId ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult V3_API Component::getUnitByBus(vst3::int32 type, vst3::int32 dir, vst3::int32 busIndex,
                                             vst3::int32 channel, vst3::UnitID& unitId) {
    if (type != vst3::kAudio || (dir != vst3::kInput && dir != vst3::kOutput) || busIndex != 0 || channel < 0)
        return vst3::kInvalidArgument;
    unitId = vst3::kRootUnitId;
    return vst3::kResultOk;
}

// Programs are the library's and are not replaced from the host.
vst3::tresult V3_API Component::setUnitProgramData(vst3::int32, vst3::int32, vst3::IBStream*) {
    return vst3::kNotImplemented;
}

bool Component::loadProgram(vst3::int32 index) {
    const presets::Program* program = programs_.at(index);
    if (!program || !preamp_.effect()) return false;
    // A latency change the load makes is told with the notice, later.
    deferLatency_ = true;
    try {
        preamp_.effect()->load_preset(*program);  // a user preset's cabinet is prepared here
    } catch (...) {
        deferLatency_ = false;
        return false;  // no memory for the preset or its cabinet: not loaded
    }
    deferLatency_ = false;
    audio_.wake();
    programs_.select(index);
    programNotice_ = true;  // told at the host's next call (settlePrograms)
    return true;
}

void Component::followRestoredState() {
    if (!preamp_.effect()) return;
    const std::int32_t index = programs_.findState(preamp_.effect()->current_state());
    if (index < 0) return;
    std::string name = programs_.at(index)->name;
    preamp_.Dispatch(effSetProgramName, 0, 0, name.data());
    programs_.select(index);
}

void Component::announceProgram() { tellHost(vst3::kParamValuesChanged); }

void Component::settlePrograms() {
    if (!preamp_.effect() || telling_ > 0) return;
    const std::int32_t seen = programs_.current();
    const std::int32_t chosen = programs_.takeAudioChoice();
    if (const presets::Program* program = programs_.at(chosen)) {
        // Named, and the editor's changed mark against the program's own
        // values: a parameter the host moved since shows as changed.
        preamp_.effect()->adopt_program(*program);
        programNotice_ = true;
    } else {
        // A preset the editor's bar loaded names the program: the parameter
        // shows it when it is in the list.
        const std::int32_t named = programs_.findName(preamp_.effect()->program_name);
        if (named >= 0 && named != seen && programs_.follow(seen, named)) programNotice_ = true;
    }
    if (programNotice_) {
        programNotice_ = false;
        announceProgram();
    }
}
