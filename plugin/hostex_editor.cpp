#include "plugin/hostex_editor.h"

#include "plugin/chostex.h"
#include "plugin/hostex_services.h"

CHostexEditor::CHostexEditor(CHostex* owner_, VstInt32 width_, VstInt32 height_)
    : AEffEditor(owner_), owner(owner_), width(width_), height(height_) {
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<VstInt16>(height);
    rect_.right = static_cast<VstInt16>(width);
}

CHostexEditor::~CHostexEditor() {
    close();
}

bool CHostexEditor::getRect(ERect** rect) {
    if (!rect) return false;
    *rect = &rect_;
    return true;
}

VstInt32 HostexCreateEditor(CHostex* wrapper, VstInt32 width, VstInt32 height) {
    if (!wrapper || wrapper->getEditor()) return 0;
    wrapper->setEditor(new CHostexEditor(wrapper, width, height));
    return 1;
}

namespace {

CHostexEditor* EditorOf(CHostex* wrapper) {
    return wrapper ? static_cast<CHostexEditor*>(wrapper->getEditor()) : nullptr;
}

}  // namespace

VstInt32 HostexGetEditorSize(CHostex* wrapper, VstInt32* width, VstInt32* height) {
    CHostexEditor* editor = EditorOf(wrapper);
    if (!editor) return 0;
    if (width) *width = editor->width;
    if (height) *height = editor->height;
    return 1;
}

VstInt32 HostexRedraw(CHostex* wrapper) {
    CHostexEditor* editor = EditorOf(wrapper);
    if (!editor || !editor->view) return 0;
    return 0;
}
