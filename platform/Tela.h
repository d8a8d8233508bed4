#pragma once
// Whether this process can show windows.

namespace platform {

// True when the environment names a display: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM (the offscreen platform of the tests included) is set and
// not empty.
bool telaDisponivel();

}  // namespace platform
