#pragma once
// The connection to the X server, opened before anything else.

// Opens the display named by DISPLAY for FLTK. Returns false when there is
// none; FLTK's own attempt would end the program with a bare "Can't open display".
bool AppOpenDisplay();
