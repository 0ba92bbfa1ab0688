/*
 * Joins three shared pieces of text into one HTML string and one plain one during static
 * initialisation.
 */
#include "session/instructions.h"

namespace {
// Defined first: globals of one file are initialised in written order.
const std::string motto = "Be wise, confident and cautious.";
const std::string steps = "Please first add 24 rolls from history, then adjust your bets using the big up and "
                          "down buttons, continue by filling the new roll.";
const std::string middle = "Use the midle one to see other graph. ";
} // namespace

const std::string inst =
    "<font face=Arial >" + motto + "<font face=Arial size=2>" + steps + middle + "</font>";

const std::string helpText = motto + "\n" + steps + "\n" + middle + "\n\nIf you win, tip are wellcome. Thanks.";
