#include "session/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "state/clearedFile.h"
#include "tests/noThreads.h"

using Rolls = std::vector<int>;
using Bytes = std::vector<unsigned char>;

namespace {

// Each reading is 25 ms after the one before: a search judges a handful of
// candidates and ends at once, whatever the machine is doing.
class stepClock : public msClock {
public:
  long long read(long long&) override {
    ++reads;
    return now_ += 25;
  }
  void pass(long long ms) { now_ += ms; } // time goes by with no reading
  int reads = 0; // a search reads the clock; undoing an arrow must not

private:
  long long now_ = 0;
};

Rolls firstRolls(int n) {
  Rolls r;
  for (int i = 0; i < n; ++i) r.push_back((i * 7) % 37);
  return r;
}

// A session over a fresh folder, as a start of the program makes it.
class SessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zuno_session_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  std::string at(const std::string& name) const { return dir + "/" + name; }
  Bytes file(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes bytes(const Rolls& r) { return Bytes(r.begin(), r.end()); }
  bool exists(const std::string& name) const { return access(at(name).c_str(), F_OK) == 0; }

  // A start of the program: a new session over the same folder.
  zunoSession& start() {
    statePlace place{at("zuno.val"), at("zuno.val"), 0};
    s = std::make_unique<zunoSession>(place, clearedPathFor(place.saveTo));
    s->useClock(&clock);
    s->loadHistory();
    return *s;
  }
  void enter(const Rolls& rolls) {
    for (int r : rolls) s->enterRoll(r);
  }

  std::string dir;
  stepClock clock;
  std::unique_ptr<zunoSession> s;
};

TEST_F(SessionTest, EachChangeIsSavedAndSearchesOnlyFrom24Results) {
  zunoSession& z = start();
  EXPECT_FALSE(z.arrowsActive());
  EXPECT_TRUE(z.middleActive()); // as the window opens
  enter(firstRolls(23));
  EXPECT_EQ(file("zuno.val"), bytes(firstRolls(23)));
  EXPECT_FALSE(z.arrowsActive());
  EXPECT_FALSE(z.middleActive());
  EXPECT_TRUE(z.chartHits().empty());
  EXPECT_EQ(z.upLabel(), "");

  const unsigned what = z.enterRoll(5);
  EXPECT_EQ(what, unsigned{showColumn | showPanel | showArrows | showChart});
  EXPECT_TRUE(z.arrowsActive());
  EXPECT_EQ(z.chartHits().size(), 24u);
  EXPECT_EQ(__builtin_popcountll(z.split()), 18);
  EXPECT_EQ(std::stoi(z.upLabel()) + std::stoi(z.downLabel()), 37);
  EXPECT_NE(z.panelHtml().find("37 Bets"), std::string::npos);
  EXPECT_NE(z.panelHtml().find("Count: 24"), std::string::npos);

  // Back to 23: the arrows go, the panel and chart keep what they showed.
  EXPECT_EQ(z.delLast(), unsigned{showColumn | showPanel | showArrows});
  EXPECT_FALSE(z.arrowsActive());
  EXPECT_EQ(file("zuno.val"), bytes(firstRolls(23)));
}

TEST_F(SessionTest, TheArrowsKeepOneSideAndANewResultStartsFromAllNumbers) {
  zunoSession& z = start();
  enter(firstRolls(24));
  const int inside = std::stoi(z.upLabel());
  const uint64_t split = z.split();
  z.up();
  ASSERT_EQ(z.betList().size(), static_cast<size_t>(inside));
  for (int b : z.betList()) EXPECT_TRUE(split >> b & 1) << b;
  EXPECT_NE(z.panelHtml().find(std::to_string(inside) + " Bets"), std::string::npos);
  z.enterRoll(0);
  EXPECT_EQ(z.betList().size(), 37u);
}

// What an arrow's step puts back: everything the window shows of the bets.
struct shownState {
  std::vector<int> bets;
  uint64_t split;
  std::string up, down, upTip, downTip;
  std::vector<bool> hits;
  bool arrows;
  bool operator==(const shownState& o) const {
    return bets == o.bets && split == o.split && up == o.up && down == o.down && upTip == o.upTip &&
           downTip == o.downTip && hits == o.hits && arrows == o.arrows;
  }
};
shownState shownBy(const zunoSession& z) {
  return {z.betList(), z.split(), z.upLabel(), z.downLabel(), z.upTooltip(), z.downTooltip(), z.chartHits(),
          z.arrowsActive()};
}

// An arrow's press is a step of undo and redo in the order of the changes
// around it: undone, the bets, split, counters, keeps and chart before it
// are back; redone, those it left (not those of a later middle press); no
// search runs for either, and the history and its file are untouched.
TEST_F(SessionTest, AnArrowPressIsUndoneAndRedoneWithoutASearch) {
  zunoSession& z = start();
  enter(firstRolls(24));
  const shownState s0 = shownBy(z);
  z.up();
  const shownState s1 = shownBy(z);
  ASSERT_LT(s1.bets.size(), 37u);
  z.seek(); // another split of the narrowed bets
  ASSERT_NE(z.split(), s1.split);
  const int reads = clock.reads;
  EXPECT_EQ(z.undo(), unsigned{showArrows | showPanel | showChart});
  EXPECT_TRUE(shownBy(z) == s0);
  EXPECT_EQ(z.lineText(panelLine::acknowledged), "Undone: the up arrow; 37 bets again");
  EXPECT_NE(z.panelHtml().find("37 Bets"), std::string::npos);
  EXPECT_TRUE(z.canRedo());
  z.redo();
  EXPECT_TRUE(shownBy(z) == s1) << "the split the press left, not the middle button's after it";
  EXPECT_EQ(z.lineText(panelLine::acknowledged),
            "Redone: the up arrow; " + std::to_string(s1.bets.size()) + " bets");
  EXPECT_EQ(clock.reads, reads) << "no search ran";
  EXPECT_EQ(z.history(), firstRolls(24));
  EXPECT_EQ(file("zuno.val"), bytes(firstRolls(24)));

  // In time order with the history's changes: a result after the press is undone first.
  z.down();
  const shownState s2 = shownBy(z);
  z.enterRoll(5);
  z.undo();
  EXPECT_EQ(z.history(), firstRolls(24));
  EXPECT_EQ(z.betList().size(), 37u) << "the result's undo starts the bets afresh, as any change";
  z.undo();
  EXPECT_TRUE(shownBy(z) == s1) << "then the down arrow's press is undone";
  z.undo();
  EXPECT_TRUE(shownBy(z) == s0);
  z.undo();
  EXPECT_EQ(z.history(), firstRolls(23)) << "then the 24th result";
  z.redo();
  z.redo();
  z.redo();
  EXPECT_TRUE(shownBy(z) == s2);
  // A new press forgets what could be redone.
  z.redo();
  EXPECT_EQ(z.history().size(), 25u);
  z.undo();
  z.undo();
  z.up();
  EXPECT_FALSE(z.canRedo());
}

// After a start with 24 results or more no search has run: the black chart
// says how to draw a split, until one is drawn; the panel's text is as before.
TEST_F(SessionTest, ABlackChartSaysHowToDrawASplit) {
  start();
  enter(firstRolls(23));
  zunoSession& z = start();
  EXPECT_EQ(z.chartNote(), "") << "23 results: no split to draw";
  z.enterRoll(5);
  EXPECT_EQ(z.chartNote(), "") << "the 24th result drew one";
  const std::string panel = start().panelHtml();
  zunoSession& again = start();
  EXPECT_EQ(again.chartNote(), "The middle button (or M) shows a split");
  EXPECT_EQ(again.panelHtml(), panel);
  again.seek();
  EXPECT_EQ(again.chartNote(), "");
}

// What the player does during a paste or a drop waits for its end and is then
// done in its order, after what the transfer brought (or did not); the panel
// says a transfer is under way only after a moment, on the session's clock,
// and says what became of the presses made meanwhile.
TEST_F(SessionTest, PressesDuringATransferAreDoneAfterItInTheirOrder) {
  struct Case {
    const char* name;
    bool whole; // the paste of "9" came whole
    Rolls after;
    std::string said;
  } cases[] = {
      {"after a paste", true, {4, 9, 5, 17, 20},
       "Pasted: 1 result; what was clicked or typed during the paste was done after it"},
      {"after a paste that brought nothing", false, {4, 5, 17, 20},
       "What was clicked or typed during the paste was done after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zunoSession& z = start();
    z.clearAll();
    z.enterRoll(4);
    z.transferStarts(false);
    EXPECT_TRUE(z.transferring());
    EXPECT_EQ(z.transferWaits(), unsigned{showNothing}) << "a timer that fired early: no notice yet";
    EXPECT_GT(z.transferNoticeLeft(), 0.0);
    clock.pass(zunoSession::kTransferNoticeMs);
    EXPECT_EQ(z.transferWaits(), unsigned{showPanel});
    EXPECT_EQ(z.lineText(panelLine::acknowledged), "Pasting: waiting for the other program (Escape cancels)");
    EXPECT_EQ(z.holdDuringTransfer(heldStep::roll, 5), unsigned{showPanel});
    z.holdDuringTransfer(heldStep::digit, 1);
    z.holdDuringTransfer(heldStep::digit, 7);
    z.holdDuringTransfer(heldStep::roll, 20);
    EXPECT_EQ(z.lineText(panelLine::acknowledged),
              "Pasting: waiting for the other program (Escape cancels); 4 presses wait for it");
    EXPECT_EQ(z.history(), (Rolls{4})) << "nothing is done while the transfer is under way";
    if (c.whole) z.paste("9", 1);
    else z.notPasted(transferEnd::stopped, false);
    EXPECT_TRUE(z.transferEnded() & showColumn);
    EXPECT_FALSE(z.transferring());
    EXPECT_EQ(z.history(), c.after);
    EXPECT_EQ(file("zuno.val"), bytes(c.after));
    EXPECT_EQ(z.lineText(panelLine::acknowledged), c.said);
    EXPECT_EQ(z.lineText(panelLine::notPasted), c.whole ? "" : "Not pasted: the other program stopped sending")
        << "the transfer's own outcome stays said";
    z.undo();
    EXPECT_EQ(z.history(), Rolls(c.after.begin(), c.after.end() - 1)) << "each held press is a step of its own";
  }
}

// Presses that cannot wait for a transfer are counted and said; the
// steps that waited are done as any, a typed digit with its pause.
TEST_F(SessionTest, PressesThatCannotWaitForATransferAreSaid) {
  zunoSession& z = start();
  z.clearAll();
  z.transferStarts(true);
  EXPECT_EQ(z.refusedDuringTransfer(), unsigned{showNothing}) << "before the notice";
  z.holdDuringTransfer(heldStep::digit, 3);
  z.notPasted(transferEnd::cancelled, true);
  z.transferEnded();
  EXPECT_EQ(z.waitingDigit(), 3) << "a lone 3 still waits for a second digit";
  EXPECT_EQ(z.lineText(panelLine::notTaken),
            "Not done: 1 press during the drop (Help, Tip, copy, paste and the scale keys do not wait for it)");
  z.typeDigit(2);
  EXPECT_EQ(z.history(), (Rolls{32}));
  EXPECT_EQ(z.lineText(panelLine::notTaken), "") << "gone at the next change";
  // No transfer under way: a held step is done at once.
  z.holdDuringTransfer(heldStep::roll, 8);
  EXPECT_EQ(z.history(), (Rolls{32, 8}));
}

TEST_F(SessionTest, DelOnAnEmptyHistoryDoesNothingWhileClearStillSaves) {
  zunoSession& z = start();
  ASSERT_EQ(std::remove(at("zuno.val").c_str()), 0); // written at start-up: gone now
  EXPECT_EQ(z.delLast(), unsigned{showNothing});
  EXPECT_FALSE(exists("zuno.val"));
  EXPECT_FALSE(z.canUndo());
  z.clearAll();
  EXPECT_TRUE(exists("zuno.val"));
  EXPECT_EQ(file("zuno.val"), Bytes{});
}

// Undo and redo walk back and forth over every kind of change, and the
// panel's first line says what each did until the next change.
// Typed digits, as the player types them: a digit, R for Return, P for the
// pause (its time passes and its timer fires), B for Backspace, C for a click's press on anything (the typed results
// come before what it does), U for Ctrl+Z.
TEST_F(SessionTest, TypedDigitsGiveTheResultsThePlayerMeant) {
  struct Case {
    const char* keys;
    Rolls rolls;
    int waiting; // left waiting at the end
  } cases[] = {
      {"0", {0}, -1},           {"4", {4}, -1},           {"9", {9}, -1},
      {"1", {}, 1},             {"1R", {1}, -1},          {"2P", {2}, -1},
      {"10", {10}, -1},         {"29", {29}, -1},         {"36", {36}, -1},
      {"30", {30}, -1},         {"37", {3, 7}, -1},       {"39", {3, 9}, -1},
      {"333", {33}, 3},         {"3333", {33, 33}, -1},   {"12R", {12}, -1},
      {"1B", {}, -1},           {"1B4", {4}, -1},         {"R", {}, -1},
      {"2R2", {2}, 2},          {"333R", {33, 3}, -1},    {"5123 7", {5, 12, 3, 7}, -1},
      {"3C", {3}, -1},          {"2C5", {2, 5}, -1},      {"1U", {}, -1},
      {"8B", {}, -1},           {"1RR", {1}, -1},         {"2PP", {2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    zunoSession& z = start();
    z.clearAll();
    for (const char* k = c.keys; *k; ++k) {
      switch (*k) {
      case 'R': z.typedReturn(); break;
      case 'P': clock.pass(zunoSession::kPauseMs); z.pauseEnded(); break;
      case 'B': z.typedBackspace(); break;
      case 'C': z.pressComing(); break;
      case 'U': z.undo(); break;
      case ' ': break;
      default: z.typeDigit(*k - '0');
      }
    }
    EXPECT_EQ(z.history(), c.rolls);
    EXPECT_EQ(file("zuno.val"), bytes(c.rolls));
    EXPECT_EQ(z.waitingDigit(), c.waiting);
  }
}

// The pause is timed on the session's clock; the toolkit's timer only says
// when to look. A timer that fires early (as FLTK's does after the program
// was stopped, or after a storm of events) leaves the digit waiting for what
// is left of the pause; one that fires late enters it at once. Keys: a digit,
// e for the timer firing with no time passed, w for 300 ms passing, L for 5 s
// (a stop of the program: the clock went on), f for the timer firing then.
TEST_F(SessionTest, ThePauseIsTimedOnTheClockWhateverTheTimerDoes) {
  struct Case {
    const char* name;
    const char* keys;
    Rolls rolls;
    int waiting;
  } cases[] = {
      {"a timer that fires at once: 1 then 7 is 17", "1e7", {17}, -1},
      {"one that fires at once, again and again", "2eeew5", {25}, -1},
      {"early, then 300 ms: still waiting", "3ewe", {}, 3},
      {"early, then 900 ms in all: entered alone", "3ewewwf", {3}, -1},
      {"a timer late by a stop: entered alone", "1Lf7", {1, 7}, -1},
      {"a stop, the timer at once, then the digit", "Lf1e7", {17}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zunoSession& z = start();
    z.clearAll();
    for (const char* k = c.keys; *k; ++k) {
      switch (*k) {
      case 'e':
      case 'f': z.pauseEnded(); break;
      case 'w': clock.pass(300); break;
      case 'L': clock.pass(5000); break;
      default: z.typeDigit(*k - '0');
      }
    }
    EXPECT_EQ(z.history(), c.rolls);
    EXPECT_EQ(z.waitingDigit(), c.waiting);
  }
  // What is left of the pause is what the window times again.
  zunoSession& z = start();
  z.clearAll();
  z.typeDigit(2);
  clock.pass(500);
  EXPECT_EQ(z.pauseEnded(), unsigned{showTyping}) << "the digit still waits: the window arms its timer again";
  const double left = z.pauseLeft();
  EXPECT_GT(left, 0.2);
  EXPECT_LT(left, 0.3);
  clock.pass(300);
  EXPECT_EQ(z.pauseEnded() & showColumn, unsigned{showColumn});
  EXPECT_EQ(z.history(), (Rolls{2}));
  EXPECT_EQ(z.pauseLeft(), 0.0);
}

// The window draws the waiting digit's button and times the pause when told:
// at every digit (the pause timed anew) and whenever a waiting digit goes.
TEST_F(SessionTest, TheWindowIsToldWhenTheWaitingDigitChanges) {
  zunoSession& z = start();
  EXPECT_EQ(z.typeDigit(2), unsigned{showTyping});
  EXPECT_EQ(z.waitingDigit(), 2);
  EXPECT_EQ(z.typeDigit(5), unsigned{showTyping | showColumn | showPanel | showArrows});
  EXPECT_EQ(z.waitingDigit(), -1);
  EXPECT_EQ(z.typedReturn(), unsigned{showNothing}); // nothing waited
  z.typeDigit(3);
  EXPECT_EQ(z.typedBackspace(), unsigned{showTyping});
  EXPECT_EQ(z.history(), (Rolls{25}));
  EXPECT_EQ(z.typedBackspace() & showTyping, 0u); // del. now
  EXPECT_EQ(z.history(), Rolls{});
  z.typeDigit(1);
  EXPECT_TRUE(z.seek() & showTyping);
  EXPECT_EQ(z.history(), (Rolls{1}));
}

// Every action enters a waiting digit first, once, in the order typed.
TEST_F(SessionTest, EveryActionEntersAWaitingDigitFirst) {
  struct Case {
    const char* name;
    std::function<void(zunoSession&)> act;
    Rolls after;
  } cases[] = {
      {"a click on 5", [](zunoSession& z) { z.enterRoll(5); }, {3, 5}},
      {"del.", [](zunoSession& z) { z.delLast(); }, {}},
      {"a paste", [](zunoSession& z) { z.paste("7 8", 3); }, {3, 7, 8}},
      {"a refused paste", [](zunoSession& z) { z.notPasted(transferEnd::noText, false); }, {3}},
      {"a copy", [](zunoSession& z) { std::string t; z.copy(100, t); }, {3}},
      {"redo", [](zunoSession& z) { z.redo(); }, {3}},
      {"the middle button", [](zunoSession& z) { z.seek(); }, {3}},
      {"the up arrow, inactive", [](zunoSession& z) { z.up(); }, {3}},
      {"quitting", [](zunoSession& z) { z.mayQuit(); }, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zunoSession& z = start();
    z.clearAll();
    z.typeDigit(3);
    c.act(z);
    EXPECT_EQ(z.history(), c.after);
    EXPECT_EQ(z.waitingDigit(), -1);
  }
}

// The keys of the arrows and the middle button act only while their buttons
// do, or to enter a waiting digit; otherwise they are the widgets' (Up and
// Down scroll the history column).
TEST_F(SessionTest, TheSplitKeysActWhileTheirButtonsDo) {
  zunoSession& z = start();
  EXPECT_FALSE(z.takesKey(keyAction::up));
  EXPECT_TRUE(z.takesKey(keyAction::middle)); // as the window opens
  EXPECT_FALSE(z.takesKey(keyAction::none));
  EXPECT_TRUE(z.takesKey(keyAction::digit));
  enter(firstRolls(10));
  EXPECT_FALSE(z.takesKey(keyAction::middle));
  z.typeDigit(2);
  EXPECT_TRUE(z.takesKey(keyAction::up));
  EXPECT_TRUE(z.takesKey(keyAction::down));
  EXPECT_TRUE(z.takesKey(keyAction::middle));
  z.typedBackspace();
  enter(firstRolls(14));
  EXPECT_TRUE(z.takesKey(keyAction::up));
  EXPECT_TRUE(z.takesKey(keyAction::middle));
  const int inside = std::stoi(z.upLabel());
  z.up();
  EXPECT_EQ(z.betList().size(), static_cast<size_t>(inside));
}

TEST_F(SessionTest, UndoAndRedoSayWhatTheyDid) {
  zunoSession& z = start();
  enter(firstRolls(26));
  z.delLast();
  z.clearAll();
  z.paste("1 2 3", 5);
  EXPECT_EQ(z.lineText(panelLine::acknowledged), "Pasted: 3 results");
  struct Step {
    bool undo;
    Rolls after;
    const char* said;
  } steps[] = {
      {true, {}, "Undone: 3 results removed"},
      {true, firstRolls(25), "Undone: 25 results put back"},
      {true, firstRolls(26), "Undone: 1 result put back"},
      {false, firstRolls(25), "Redone: del."},
      {false, {}, "Redone: clear"},
      {false, {1, 2, 3}, "Redone: paste of 3 results"},
      {true, {}, "Undone: 3 results removed"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.said);
    const unsigned what = step.undo ? z.undo() : z.redo();
    EXPECT_TRUE(what & showColumn);
    EXPECT_EQ(z.history(), step.after);
    EXPECT_EQ(file("zuno.val"), bytes(step.after));
    EXPECT_EQ(z.lineText(panelLine::acknowledged), step.said);
    EXPECT_EQ(z.panelHtml().find(std::string("<font face=Arial>") + step.said), 0u) << "first, not red";
  }
  z.enterRoll(7);
  EXPECT_EQ(z.lineText(panelLine::acknowledged), "");
  EXPECT_FALSE(z.canRedo());
  EXPECT_EQ(z.redo(), unsigned{showNothing});
}

TEST_F(SessionTest, ABadPasteAppendsNothingAndSaysWhyUntilTheNextChange) {
  zunoSession& z = start();
  enter({4, 5});
  struct Case {
    std::string text, why;
  } cases[] = {
      {"1, 2, x", "Not pasted: \"x\" (item 3, line 1) is not a result 0..36"},
      {"37", "Not pasted: \"37\" (item 1, line 1) is not a result 0..36"},
      {" ,\n", "Not pasted: no results in the text"},
      {"file://" + dir + "/missing.txt", "Not pasted: " + dir + "/missing.txt: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(z.paste(c.text.data(), c.text.size()), unsigned{showPanel});
    EXPECT_EQ(z.history(), (Rolls{4, 5}));
    EXPECT_EQ(z.lineText(panelLine::notPasted).compare(0, c.why.size(), c.why), 0)
        << z.lineText(panelLine::notPasted);
    EXPECT_NE(z.panelHtml().find("color=red"), std::string::npos);
  }
  z.enterRoll(6);
  EXPECT_EQ(z.lineText(panelLine::notPasted), "");
  ASSERT_TRUE(z.undo());
  EXPECT_EQ(z.history(), (Rolls{4, 5})); // a bad paste was no step
}

TEST_F(SessionTest, APasteOfFilesIsOneChange) {
  std::ofstream(at("a b.txt")) << "1\n2\n";
  std::ofstream(at("c.txt")) << "36";
  zunoSession& z = start();
  const std::string list = "file://" + dir + "/a%20b.txt\r\nfile://" + dir + "/c.txt\r\n";
  z.paste(list.data(), list.size());
  EXPECT_EQ(z.history(), (Rolls{1, 2, 36}));
  z.undo();
  EXPECT_EQ(z.history(), Rolls{});
}

// The results of the last clear come back after a restart, in front of those
// entered since; never a batch older than the last clear.
TEST_F(SessionTest, TheLastClearCanBeUndoneAfterARestart) {
  start();
  enter({1, 2, 3});
  s->clearAll();
  enter({9, 8});
  s->clearAll();
  enter({5});
  EXPECT_EQ(file("zuno.val.cleared"), bytes({9, 8}));

  zunoSession& z = start();
  ASSERT_TRUE(z.canUndo());
  z.undo();
  EXPECT_EQ(z.history(), (Rolls{9, 8, 5}));
  EXPECT_FALSE(z.canUndo());
  // Once put back, a restart offers nothing more.
  EXPECT_FALSE(start().canUndo());
}

TEST_F(SessionTest, AClearThatCannotKeepItsResultsDoesNotHappen) {
  zunoSession& z = start();
  enter({1, 2, 3});
  ASSERT_EQ(mkdir(at("zuno.val.cleared").c_str(), 0700), 0); // the name is taken
  EXPECT_EQ(z.clearAll(), unsigned{showPanel});
  EXPECT_EQ(z.history(), (Rolls{1, 2, 3}));
  EXPECT_EQ(file("zuno.val"), bytes({1, 2, 3}));
  const std::string& said = z.lineText(panelLine::notCleared);
  EXPECT_EQ(said.rfind("Not cleared: cannot keep the results in zuno.val.cleared (", 0), 0u) << said;
  EXPECT_EQ(z.mayQuit(), ""); // nothing is lost by quitting
  z.enterRoll(4);
  EXPECT_EQ(z.lineText(panelLine::notCleared), "");
}

// A save that fails keeps the results in memory, says so, and makes quitting
// ask; once the disk takes them again, quitting is immediate.
TEST_F(SessionTest, UnsavedResultsMakeQuittingAsk) {
  const std::string sub = at("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  statePlace place{sub + "/zuno.val", sub + "/zuno.val", 0};
  zunoSession z(place, clearedPathFor(place.saveTo));
  z.useClock(&clock);
  z.loadHistory();
  ASSERT_EQ(std::system(("rm -rf " + sub).c_str()), 0); // the folder is gone: no save can work
  z.enterRoll(12);
  z.enterRoll(13);
  EXPECT_EQ(z.lineText(panelLine::notSaved).rfind("Not saved: ", 0), 0u);
  const std::string question = z.mayQuit();
  EXPECT_NE(question.find("2 results are not saved"), std::string::npos) << question;

  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  EXPECT_EQ(z.mayQuit(), "");
  std::ifstream in(sub + "/zuno.val", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), bytes({12, 13}));
}

// A file another program added to is reloaded, and undo starts afresh: its
// steps were made on a history that is gone.
TEST_F(SessionTest, AFileAnotherProgramAddedToIsReloadedAndUndoStartsAfresh) {
  zunoSession& z = start();
  enter({1, 2});
  std::ofstream(at("other"), std::ios::binary) << '\x01' << '\x02' << '\x07';
  ASSERT_EQ(std::rename(at("other").c_str(), at("zuno.val").c_str()), 0);
  z.enterRoll(8);
  EXPECT_EQ(z.history(), (Rolls{1, 2, 7, 8}));
  EXPECT_EQ(z.lineText(panelLine::reloaded), "Reloaded: the results file was changed by another program");
  EXPECT_FALSE(z.canUndo());
  EXPECT_FALSE(exists("zuno.val.cleared")) << "nothing was taken off the screen";
  z.enterRoll(9);
  EXPECT_EQ(z.lineText(panelLine::reloaded), "");
}

// A reload that takes results off the screen (the file replaced, or cut to 0
// bytes by an interrupted copy) keeps them as a clear does, says so, and
// Ctrl+Z brings them back, the player's own step with them; the steps before
// apply again from there. The file holds what is shown at every step.
TEST_F(SessionTest, AReloadThatRemovesResultsKeepsThemAndUndoBringsThemBack) {
  struct Case {
    const char* name;
    Bytes other; // what the other program leaves in the file
  } cases[] = {{"replaced", {5, 6, 7}}, {"truncated", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zunoSession& z = start();
    z.clearAll();
    enter({1, 2});
    {
      std::ofstream out(at("other"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.other.data()), static_cast<std::streamsize>(c.other.size()));
    }
    ASSERT_EQ(std::rename(at("other").c_str(), at("zuno.val").c_str()), 0);
    z.enterRoll(8);
    Rolls reloaded(c.other.begin(), c.other.end());
    reloaded.push_back(8);
    EXPECT_EQ(z.history(), reloaded);
    EXPECT_EQ(file("zuno.val"), bytes(reloaded));
    EXPECT_EQ(file("zuno.val.cleared"), bytes({1, 2, 8})) << "kept as a clear keeps what it removes";
    EXPECT_EQ(z.lineText(panelLine::reloaded),
              "Reloaded: the results file was changed by another program; the 3 results shown before are kept "
              "in zuno.val.cleared: Ctrl+Z brings them back");
    ASSERT_TRUE(z.canUndo());
    z.undo();
    EXPECT_EQ(z.history(), (Rolls{1, 2, 8}));
    EXPECT_EQ(file("zuno.val"), bytes({1, 2, 8}));
    z.undo();
    EXPECT_EQ(z.history(), (Rolls{1, 2}));
    z.undo();
    EXPECT_EQ(z.history(), (Rolls{1}));
    z.redo();
    z.redo();
    z.redo();
    EXPECT_EQ(z.history(), reloaded) << "redo takes the reload's history again";
    EXPECT_EQ(file("zuno.val"), bytes(reloaded));
  }
}

// Where no cleared file can be written the history is still kept for undo,
// and the line says it is only until the program ends.
TEST_F(SessionTest, AReloadKeepsWhatItReplacedForUndoEvenWhenItCannotBeWritten) {
  zunoSession& z = start();
  enter({1, 2});
  ASSERT_EQ(mkdir(at("zuno.val.cleared").c_str(), 0700), 0); // a folder where the file would go
  std::ofstream(at("other"), std::ios::binary) << '\x05';
  ASSERT_EQ(std::rename(at("other").c_str(), at("zuno.val").c_str()), 0);
  z.enterRoll(8);
  EXPECT_EQ(z.history(), (Rolls{5, 8}));
  EXPECT_EQ(z.lineText(panelLine::reloaded),
            "Reloaded: the results file was changed by another program; the 3 results shown before are kept "
            "until the program ends (not in zuno.val.cleared: not a plain file): Ctrl+Z brings them back");
  z.undo();
  EXPECT_EQ(z.history(), (Rolls{1, 2, 8}));
}

// A changed file that cannot be read (here: far over the size the program
// reads) is kept aside; the history on screen stays and is what gets saved.
TEST_F(SessionTest, AChangedFileThatCannotBeReadNeverReplacesTheHistory) {
  zunoSession& z = start();
  enter({1, 2});
  ASSERT_EQ(truncate(at("zuno.val").c_str(), off_t{1} << 40), 0); // 1 TB, sparse
  z.enterRoll(3);
  EXPECT_EQ(z.history(), (Rolls{1, 2, 3}));
  EXPECT_EQ(file("zuno.val"), bytes({1, 2, 3}));
  EXPECT_EQ(z.lineText(panelLine::setAside),
            "Not reloaded: the changed results file cannot be read (larger than 100 MB); it is kept as "
            "zuno.val.unreadable");
  EXPECT_EQ(z.lineText(panelLine::reloaded), "");
  EXPECT_TRUE(exists("zuno.val.unreadable"));
  z.enterRoll(4);
  EXPECT_EQ(z.lineText(panelLine::setAside), "");
}

TEST_F(SessionTest, AFailedStepSaysWhatFailedUntilTheNextChange) {
  zunoSession& z = start();
  z.outOfMemory();
  EXPECT_EQ(z.lineText(panelLine::stepFailed), "Out of memory: the last step was not finished");
  z.enterRoll(1);
  EXPECT_EQ(z.lineText(panelLine::stepFailed), "");
}

// Where the system starts no thread (a process limit), the searches go on
// without the engine's helper, and the panel says so once, until the next change.
TEST(SessionThreads, ARefusedThreadIsSaidOnceAndTheSearchesGoOn) {
  if (const std::string why = whyNoThreadlessChild(); !why.empty()) GTEST_SKIP() << why;
  const int r = withoutThreads([] {
    char tmpl[] = "/tmp/zuno_threads_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    int failed = 0;
    {
      statePlace place{dir + "/zuno.val", dir + "/zuno.val", 0};
      zunoSession z(place, "");
      stepClock clock;
      z.useClock(&clock);
      z.loadHistory();
      for (int i = 0; i < 25; ++i) z.enterRoll(i % 37); // the 25th gives the first search's set back
      const std::string said = noHelperThreadText(EAGAIN);
      if (z.lineText(panelLine::stepFailed) != said) failed = 2;
      else if (z.split() == 0) failed = 3;
      z.seek();
      if (!failed && (z.lineText(panelLine::stepFailed) != said || z.split() == 0)) failed = 4;
      z.enterRoll(3);
      if (!failed && z.lineText(panelLine::stepFailed) != "") failed = 5; // not said again
      if (!failed && z.history().size() != 26) failed = 6;
    }
    std::system(("rm -rf " + dir).c_str());
    return failed;
  });
  EXPECT_EQ(r, 0) << "1: no folder; 2-5: the panel's line; 6: the history; 100 and up: the child";
}

TEST_F(SessionTest, ACopyTooLongForTheClipboardSaysSoUntilTheNextChange) {
  zunoSession& z = start();
  enter(Rolls(40, 17)); // 120 bytes of text
  std::string text;
  EXPECT_EQ(z.copy(120, text), unsigned{showNothing});
  EXPECT_EQ(text.size(), 120u);
  EXPECT_EQ(text.substr(0, 6), "17\n17\n");
  EXPECT_EQ(z.copy(119, text), unsigned{showPanel});
  EXPECT_EQ(text, "");
  EXPECT_EQ(z.lineText(panelLine::notCopied).rfind("Not copied: the history is ", 0), 0u);
  z.enterRoll(1);
  EXPECT_EQ(z.lineText(panelLine::notCopied), "");
}

TEST_F(SessionTest, WarningsAreRedLinesAboveThePanelTextInTheirOrder) {
  zunoSession& z = start();
  z.notLockedBecause(EACCES);
  const std::string bad = "<b>&";
  z.paste(bad.data(), bad.size());
  const std::string html = z.panelHtml();
  const size_t locked = html.find("Not locked: no permission");
  const size_t pasted = html.find("Not pasted: &quot;&lt;b&gt;&amp;&quot;");
  ASSERT_NE(locked, std::string::npos);
  ASSERT_NE(pasted, std::string::npos);
  EXPECT_LT(locked, pasted);
  EXPECT_LT(pasted, html.find("Be wise"));
}

// The end that cannot ask (a signal, the X server gone): a digit still
// waiting is entered and saved, and no search runs (nothing is shown again).
TEST_F(SessionTest, FinishingBeforeExitEntersTheWaitingDigitAndSaves) {
  zunoSession& z = start();
  enter(firstRolls(24));
  const std::vector<bool> charted = z.chartHits();
  struct Case {
    const char* typed; // digits typed before the end
    Rolls added;
  } cases[] = {{"3", {3}}, {"", {}}, {"2", {2}}, {"1B", {}}};
  Rolls want = firstRolls(24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (const char* k = c.typed; *k; ++k) {
      if (*k == 'B') z.typedBackspace();
      else z.typeDigit(*k - '0');
    }
    z.finishBeforeExit();
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(z.history(), want);
    EXPECT_EQ(file("zuno.val"), bytes(want));
    EXPECT_EQ(z.waitingDigit(), -1);
    EXPECT_EQ(z.chartHits(), charted) << "no search";
  }
}

} // namespace

namespace {
// The numbers of a tooltip's "Keeps:" line, "a-b" pairs taken apart; whether
// every pair touches on the layout is the bet text's own rule.
std::vector<int> keptNumbers(const std::string& tip) {
  const size_t at = tip.find("\nKeeps: ");
  std::vector<int> numbers;
  if (at == std::string::npos) return numbers;
  std::string rest = tip.substr(at + 8);
  for (char& c : rest)
    if (c == '-') c = ' ';
  std::istringstream in(rest);
  for (int n; in >> n;) numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}
} // namespace

// Each arrow's tooltip names the numbers it keeps, renewed after every search:
// pressing the arrow leaves exactly those bets.
TEST_F(SessionTest, EachArrowsTooltipNamesTheNumbersItKeeps) {
  zunoSession& z = start();
  EXPECT_EQ(z.upTooltip().find("Keeps"), std::string::npos); // no split drawn yet
  enter(firstRolls(24));
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    const std::vector<int> up = keptNumbers(z.upTooltip()), down = keptNumbers(z.downTooltip());
    EXPECT_EQ(std::to_string(up.size()), z.upLabel());
    EXPECT_EQ(std::to_string(down.size()), z.downLabel());
    std::vector<int> both = up;
    both.insert(both.end(), down.begin(), down.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, z.betList());
    if (press == 1) {
      z.seek(); // another split: the tooltips follow it
      continue;
    }
    const std::vector<int> kept = press == 0 ? up : down;
    press == 0 ? z.up() : z.down();
    EXPECT_EQ(z.betList(), kept);
  }
}
