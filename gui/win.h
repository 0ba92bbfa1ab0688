#pragma once
// Native-window services, over X11 and FLTK.

// Asks the window manager to keep the shown window above the others (EWMH
// _NET_WM_STATE_ABOVE). Without a window manager nothing enforces it.
void AppAllwaysOnTop(void* window);

// Repaints the whole window with all its children now, so that a long
// computation that follows shows the state it starts from.
void redrawWin(void* window);

// Hands an address to the desktop's opener, without a shell. Returns false when
// no opener (xdg-open or a known browser) could be started.
bool OpenWebsite(const char* address);

// The window's X11 id, for another process to find it.
unsigned long AppWindowId(void* window);

// Asks the window manager to bring the window of that id (of another process)
// to the front and give it the focus (EWMH _NET_ACTIVE_WINDOW); raises it
// where no window manager runs. A window that is gone is ignored.
void AppActivateWindow(unsigned long id);
