/*
 * Compares the HTML made for the status panel, the roll history and the warning lines with exact
 * strings, so a changed space or tag fails. The functions are called directly with bets, rolls or
 * text, and no view is drawn. The last test covers the plain form of the bets, which has no
 * markup.
 */
#include "session/panelHtml.h"

#include <gtest/gtest.h>

#include "engine/bets.h"
#include "tests/betText.h"

namespace {
// Already markup, and expected unchanged at the end of the panel's text: the panel does not escape
// its instructions.
const std::string kInst = "<font face=Arial >instructions</font>";
} // namespace

// Nineteen bets are still listed and twenty are not, which leaves only the number of bets; the
// space before the line break stays either way.
TEST(StatusPanel, BetsLayoutCountAndInstructions) {
  std::vector<int> nineteen(19);
  for (int n = 0; n < 19; ++n) nineteen[n] = n;
  struct Case {
    const char* name;
    std::vector<int> bets;
    size_t rolls;
    std::string text;
  } cases[] = {
      {"full list", freshBets(), 30,
       "<font face=Arial>37 Bets <br>Count: 30</font><p><font face=Arial >instructions</font>"},
      {"nineteen bets", nineteen, 24,
       "<font face=Arial>19 Bets " + zeroToEighteen() +
           "<br>Count: 24</font><p><font face=Arial >instructions</font>"},
      {"twenty bets", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 25,
       "<font face=Arial>20 Bets <br>Count: 25</font><p><font face=Arial >instructions</font>"},
      {"one bet", {17}, 124,
       "<font face=Arial>1 Bets " + blue(17) +
           "<br>Count: 124</font><p><font face=Arial >instructions</font>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panelText(c.bets, c.rolls, kInst), c.text);
  }
}

TEST(HistoryColumn, NewestFirstOneLineEach) {
  // The bold tag is opened even with no rolls, and is not closed in either case.
  EXPECT_EQ(historyHtml({}), "<b>");
  EXPECT_EQ(historyHtml({5, 17, 0}),
            "<b><font face=Arial>0</font><br><font face=Arial>17</font><br>"
            "<font face=Arial>5</font><br>");
}

TEST(HistoryColumn, ShowsOnlyTheNewestThousand) {
  std::vector<int> rolls(5000, 1);
  rolls.back() = 36;
  const std::string html = historyHtml(rolls);
  const std::string line = "<font face=Arial>1</font><br>";
  // 3 is the length of "<b>". All shown lines are as long as the one for 1 except the newest,
  // whose 36 has one digit more.
  EXPECT_EQ(html.size(), 3 + line.size() * (kShownRolls - 1) + line.size() + 1);
  // 35 characters reach just into the second line, so this also shows that it follows the first
  // with nothing between.
  EXPECT_EQ(html.compare(0, 35, "<b><font face=Arial>36</font><br><f"), 0);
}

TEST(StatusPanel, WarningLinesShowTheirTextAsTyped) {
  EXPECT_EQ(warningHtml("Not saved: disk full"),
            "<font face=Arial color=red><b>Not saved: disk full</b></font><br>");
  // Unescaped, the typed <b> would act as a tag. The quoted word is six characters as typed but 25
  // once escaped, and gets no break, so length is counted before escaping.
  EXPECT_EQ(warningHtml("Not pasted: \"<b>&\" at 3"),
            "<font face=Arial color=red><b>Not pasted: &quot;&lt;b&gt;&amp;&quot; at 3</b></font><br>");
}

// The view breaks lines only at spaces: a long word gets places to break, drawn as nothing.
TEST(StatusPanel, ALongWordMayBreakInsideThePanel) {
  // Only words over twelve characters are broken. One with slashes breaks after each of them,
  // another after every twelve characters: 26 letters become 12, 12 and 2. In the last case six
  // two-byte letters and six ampersands make the twelve.
  struct Case {
    const char* name;
    std::string text, html;
  } cases[] = {
      {"a path, after each slash", "Not pasted: /home/someone/r.txt: gone",
       "Not pasted: /<wbr>home/<wbr>someone/<wbr>r.txt: gone"},
      {"a word of twelve stays whole", "a /home/abcde/ b", "a /home/abcde/ b"},
      {"no slash: every twelve characters", "x abcdefghijklmnopqrstuvwxyz",
       "x abcdefghijkl<wbr>mnopqrstuvwx<wbr>yz"},
      {"characters, not bytes; entities whole", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9&&&&&&\xc3\xa9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9&amp;&amp;&amp;&amp;&amp;&amp;<wbr>\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(warningHtml(c.text), "<font face=Arial color=red><b>" + c.html + "</b></font><br>");
  }
}

// The arrows' tooltips write bets as the panel does, without its colours.
TEST(StatusPanel, PlainBetTextIsThePanelsBetTextWithoutMarkup) {
  std::vector<int> nineteen(19);
  for (int n = 0; n < 19; ++n) nineteen[n] = n;
  // Partners need not be neighbours, as 6-9 and 7-8 show. Pairs stand in the order of their lower
  // number, and 18, with no partner among these bets, is written alone.
  EXPECT_EQ(plainBetText(nineteen), "0-1 2-3 4-5 6-9 7-8 10-13 11-12 14-15 16-17 18");
  EXPECT_EQ(plainBetText({17}), "17");
  EXPECT_EQ(plainBetText({}), "");
}
