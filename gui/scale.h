#pragma once
// The scale the program's windows are drawn at. Lengths of the design (its
// size at 1) become pixels here; text is drawn with fonts of the scaled size,
// never as enlarged pixels.
#include <string>

class Fl_Widget;

// The current scale; 1 until set.
double guiScale();

// Sets the scale for whatever is made or laid out from then on: FLTK's
// default label and text size, the tooltips' font and the scrollbars' width
// follow it. (FLTK 1.3's library fixes the tooltips' margins and wrap width.)
void setGuiScale(double scale);

// A coordinate or length of the design at the current scale, to the nearest pixel.
int scaled(int length);

// Gives `widget` the design's box (x, y, w, h) at the current scale. Both
// edges are scaled, not the width alone, so boxes that touch at 1 still touch.
void placeScaled(Fl_Widget* widget, int x, int y, int w, int h);

// The desktop's Xft.dpi from the X resources (RESOURCE_MANAGER, which GNOME,
// KDE and Xfce set); "" when it says none. REQUIRES: the display is open.
std::string AppXftDpi();

