// The preamp session's editor: the wrapper's panel, opened, idled, sized
// and scaled as a VST 2 host drives it.
#include "effect/zandrel_effect.h"
#include "platform/gui/frame.h"
#include "plugin/chostex.h"
#include "plugin/hostex_editor.h"
#include "plugin/session/preamp_session.h"

// Drives the panel by two routes. Opening, closing, idling and measuring are editor opcodes sent
// through Dispatch, while the scale, frame and window are reached on the editor object itself,
// through the effect's wrapper. On the second route a missing wrapper or editor gives false or
// null.
bool PreampSession::OpenEditor(void* parent) const noexcept { return Dispatch(effEditOpen, 0, 0, parent) == 1; }

void PreampSession::CloseEditor() const noexcept { Dispatch(effEditClose); }

void PreampSession::IdleEditor() const noexcept { Dispatch(effEditIdle); }

bool PreampSession::EditorSize(std::int32_t& width, std::int32_t& height) const noexcept {
    ERect* rect = nullptr;
    // rect starts as null, so a nonzero answer that left it unset still counts as failure, and the
    // caller's width and height stay untouched.
    if (!Dispatch(effEditGetRect, 0, 0, &rect) || !rect) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

bool PreampSession::SetEditorScale(double scale) const noexcept {
    CHostexEditor* editor = Editor();
    if (!editor) return false;
    try {
        editor->setHostScale(scale);  // a window open meanwhile is made afresh
    } catch (...) {
        // An exception leaving this noexcept method would end the process, so it becomes a plain
        // false.
        return false;
    }
    return true;
}

CHostexEditor* PreampSession::Editor() const noexcept {
    CHostex* wrapper = effect_ ? effect_->wrapper : nullptr;
    return wrapper ? static_cast<CHostexEditor*>(wrapper->getEditor()) : nullptr;
}

CFrame* PreampSession::EditorFrame() const noexcept {
    CHostexEditor* editor = Editor();
    return editor ? editor->getFrame() : nullptr;
}

void* PreampSession::EditorWindow() const noexcept {
    CFrame* frame = EditorFrame();
    return frame ? frame->nativeWindow() : nullptr;
}
