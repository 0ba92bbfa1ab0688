#pragma once
// Whether the running program is an installed one: its folder is then the
// system's, and its results are kept in the player's state folder only.
#include <string>

#include "state/stateFile.h"

// Installed when built for a package (`packaged`), when `programDir` is
// `installDir` (where the install puts the program), or anywhere under /usr,
// which stays read-only while programs run; otherwise the program runs from a
// folder of its own (a build tree, a copy in ~/bin). Links in either folder are
// followed.
runFrom programRunsFrom(const std::string& programDir, const std::string& installDir, bool packaged);
