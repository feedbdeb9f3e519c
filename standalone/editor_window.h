// The effect's editor in a top-level X11 window of its own.
#pragma once

#include <memory>

#include "standalone/effect_host.h"

namespace standalone {

class EditorWindow {
public:
    // Null when there is no display or the editor does not open.
    static std::unique_ptr<EditorWindow> Open(EffectHost& effect);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Handles the window's events and idles the editor; false once the user
    // has closed the window.
    bool Pump();

private:
    struct Native;
    EditorWindow(EffectHost& effect, std::unique_ptr<Native> native);

    EffectHost& effect_;
    std::unique_ptr<Native> native_;
};

}  // namespace standalone
