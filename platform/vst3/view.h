// The VST 3 binary interface, part four: the plug-in's view, the host's
// frame around it, the content scale a host may set, and on Linux the
// host's run loop that drives the view (file-descriptor and timer handlers).
#pragma once

#include "platform/vst3/base.h"

namespace vst3 {

struct ViewRect {
    int32 left, top, right, bottom;
};

// The window types a view may be attached to.
constexpr char kPlatformTypeHWND[] = "HWND";
constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";

struct IPlugFrame;

struct IPlugView : FUnknown {
    virtual tresult V3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult V3_API attached(void* parent, FIDString type) = 0;
    virtual tresult V3_API removed() = 0;
    virtual tresult V3_API onWheel(float distance) = 0;
    virtual tresult V3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult V3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult V3_API getSize(ViewRect* size) = 0;
    virtual tresult V3_API onSize(ViewRect* newSize) = 0;
    virtual tresult V3_API onFocus(TBool state) = 0;
    virtual tresult V3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult V3_API canResize() = 0;
    virtual tresult V3_API checkSizeConstraint(ViewRect* rect) = 0;
};
constexpr Uid kIPlugViewIid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

struct IPlugFrame : FUnknown {
    virtual tresult V3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};
constexpr Uid kIPlugFrameIid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

struct IPlugViewContentScaleSupport : FUnknown {
    virtual tresult V3_API setContentScaleFactor(float factor) = 0;
};
constexpr Uid kIPlugViewContentScaleSupportIid = MakeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

// Linux: the host's user-interface loop, found through the frame.
using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

struct IEventHandler : FUnknown {
    virtual void V3_API onFDIsSet(FileDescriptor fd) = 0;
};
constexpr Uid kIEventHandlerIid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

struct ITimerHandler : FUnknown {
    virtual void V3_API onTimer() = 0;
};
constexpr Uid kITimerHandlerIid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

struct IRunLoop : FUnknown {
    virtual tresult V3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult V3_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult V3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult V3_API unregisterTimer(ITimerHandler* handler) = 0;
};
constexpr Uid kIRunLoopIid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

static_assert(sizeof(ViewRect) == 16);

}  // namespace vst3
