// The effect's editor in a top-level X11 window of its own.
#pragma once

#include <memory>
#include <string>

#include "programs/standalone/effect_host.h"

namespace standalone {

class EditorWindow {
public:
    // Null when there is no display or the editor does not open. X ends the program when a connection to the display breaks
    // (the server ends, the window is killed): displayLost is called on the
    // thread that noticed (this one, the only one using the display) and
    // must end the program itself.
    static std::unique_ptr<EditorWindow> Open(EffectHost& effect, const std::string& title,
                                              void (*displayLost)());
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Handles the window's events and idles the editor; false once the user
    // has closed the window or another client has destroyed it.
    bool Pump();

private:
    struct Native;
    EditorWindow(EffectHost& effect, std::unique_ptr<Native> native);

    EffectHost& effect_;
    std::unique_ptr<Native> native_;
};

}  // namespace standalone
