#pragma once
// The keyboard, the clipboard and drops on the main window.
#include <FL/Fl_Double_Window.H>

#include <cstddef>

// The main window: it takes the text of a paste and of a drop (text, or files).
class zunoWindow : public Fl_Double_Window {
public:
  using Fl_Double_Window::Fl_Double_Window;
  int handle(int event) override;
};

// Installed with Fl::event_dispatch, so that it sees each event before any
// widget does: the keys act whatever widget has the focus, except while a
// modal window (Help, Tip's address) is open, which takes them as before.
int keysDispatch(int event, Fl_Window* window);

// A paste or a drop: results as text, or a list of files holding them. All of
// them are appended as one change, or none, with the reason in the panel.
void pasteText(const char* text, size_t len);
