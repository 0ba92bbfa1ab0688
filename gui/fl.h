#pragma once
// Small FLTK helpers: the window icon, message windows and their buttons.
#include <string>

class Fl_Button;
class Fl_Help_View;

// Gives the window the application icon, 32 pixels at the current scale, and
// the program's background colour.
void flicon(void* window);

// Message windows are laid out at the current scale (gui/scale.h).

// Opens a modal, screen-centred message window showing `text` (selectable,
// not editable) with a Close button; returns once it is shown.
void flmsg(std::string text);

// Asks, in a modal window titled `title` showing `text`, whether to quit:
// `stay` (the default, also Return, Escape and the close box) or `quit`.
// Returns once the player chose; true for `quit`.
bool flquit(const std::string& text, const char* title, const char* stay, const char* quit);

// A button in the current group that opens flmsg(text) when pressed.
Fl_Button* flbtmsg(int x, int y, int w, int h, std::string label, std::string text);

// A button in the current group that opens the donation page in the browser,
// or shows `noBrowser` (its address, in a sentence) when no browser can be started.
Fl_Button* fldonate(int x, int y, int w, int h, std::string label, std::string noBrowser);
// The donation page's address (a build setting).
const char* flDonateUrl();

// True when text is selected in that help view (what its Ctrl+C would copy).
bool flHasSelection(const Fl_Help_View* view);

// True when another press of the key of the event being handled is already
// waiting in the toolkit's queue (a held key's repeats queued behind a search).
bool flSameKeyWaiting();
// True when the key of the event being handled is down now (asked of the X
// server, not read from the events handled so far).
bool flKeyDown();
