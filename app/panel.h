#pragma once
// The status panel: the text of the moment, under a red line for each thing the
// player must know about (a failed save, say) while it lasts.
#include <string>

// The warnings, in the order their lines are shown. notPasted and notKept
// speak of the player's last step and go at the next change of the history.
enum class panelWarning { reloaded, notLocked, notSaved, notPasted, notKept, count };

// Shows `body` (the engine's status, or the instructions) under the warnings.
void setPanel(const std::string& body);

// Sets the text of one warning line ("Not saved: disk full"); "" removes it.
void setPanelWarning(panelWarning which, const std::string& text);
