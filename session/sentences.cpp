/*
 * Turns codes, counts, sizes, paths and errno values into the sentences the window shows, as plain
 * text built anew on each call. Raw bytes from a pasted token or a file path pass through one
 * filter that yields a single line of valid UTF-8. Failures and sizes go through two shared
 * translators, so the same cause reads the same in a save, a paste or a clear. The session puts
 * most of these strings into panel lines, where an empty string means that the line is not shown.
 * Nothing is remembered between calls, so the order of calls matters only to a caller whose counts
 * must be taken before or after a change.
 */
#include "session/sentences.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "session/keyIntent.h"
#include "session/panelHtml.h"
#include "state/filesystem.h"

namespace {

constexpr size_t kMB = 1000 * 1000;

// The limit on every input, said the same way wherever it is met.
std::string largerThanLimit() { return "larger than " + sizeText(kMaxInputBytes); }
// Shared by errno ENOMEM, refused pastes and failed undo or redo, so that running out of memory
// always has the same words. It is a bare pointer: a literal put before it must first become a
// std::string, since two pointers cannot be added.
const char* const kNoMemory = "not enough memory";

// Only exactly 1 is singular, so 0 gives "0 results".
std::string results(size_t n) { return std::to_string(n) + (n == 1 ? " result" : " results"); }

// The length of the valid UTF-8 sequence at p (1 to 4), 0 when none starts there.
size_t utf8Length(const unsigned char* p, const unsigned char* end, uint32_t& code) {
  // p must be before end, because p[0] is read without a check; shown() makes sure of it. `code`
  // is set only when the result is not 0.
  const size_t left = static_cast<size_t>(end - p);
  const unsigned char b = p[0];
  // The length test comes first, so a sequence cut off by the end of the text is rejected without
  // reading past it. The default bounds are those of an ordinary continuation byte; the second
  // byte sometimes needs narrower ones.
  auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && p[i] >= lo && p[i] <= hi;
  };
  if (b < 0x80) { code = b; return 1; }
  // Lead bytes C0 and C1 are left out because they could only spell, in two bytes, characters that
  // fit in one. Example: C2 A0 gives 2 << 6 | 0x20 = 0xA0.
  if (b >= 0xC2 && b <= 0xDF && cont(1)) { code = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu); return 2; }
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF; // no overlong, no surrogate
    if (!cont(1, lo, hi) || !cont(2)) return 0;
    code = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    // After F0 a second byte under 90 would be an overlong form, and after F4 one over 8F would
    // pass U+10FFFF, the last Unicode character.
    const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return 0;
    code = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

// Characters that look like a space, or like nothing at all, in the panel.
bool invisible(uint32_t c) {
  return c == 0xA0 || c == 0xAD || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

// Bytes as the player can read them in one line of the panel: at most
// `maxChars` characters of valid UTF-8 (then "..."), a byte that starts no
// character or a control as "?", a space-like or invisible character by name
// ("[U+00A0]"), so that "1[U+00A0]2" is not read as two results.
std::string shown(const unsigned char* p, const unsigned char* end, size_t maxChars) {
  // The limit counts characters of the input, not of the output: a named one such as "[U+00A0]"
  // counts once though it takes eight places.
  std::string s;
  for (size_t chars = 0; p != end; ++chars) {
    // Tested only while bytes remain, so a text of exactly `maxChars` characters gets no "...".
    if (chars == maxChars) return s + "...";
    uint32_t c = 0;
    const size_t n = utf8Length(p, end, c);
    // Line breaks and tabs fall under 0x20 and become "?", which keeps the text on one line. 0x7F
    // to 0x9F are DEL and the second block of control characters.
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      s += '?';
    } else if (invisible(c)) {
      static const char hex[] = "0123456789ABCDEF";
      s += "[U+";
      // Four hex digits, or five above U+FFFF. For 0xA0 the shifts 12, 8, 4 and 0 give 0, 0, A, 0.
      for (int shift = c > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4) s += hex[(c >> shift) & 0xF];
      s += ']';
    } else {
      s.append(reinterpret_cast<const char*>(p), n);
    }
    p += n == 0 ? 1 : n;
  }
  return s;
}

constexpr size_t kTokenChars = 16, kPathChars = 60;

// A file's name as the panel shows it: its last characters when it is long.
std::string shownPath(const std::string& path) {
  // Cuts from the front, because the end of a path holds the file's own name. The bytes need not
  // be valid UTF-8, so characters are counted here by their lead bytes and checked later by
  // shown().
  const auto* p = reinterpret_cast<const unsigned char*>(path.data());
  const unsigned char* begin = p;
  const unsigned char* const end = p + path.size();
  size_t chars = 0;
  // Bytes of the form 10xxxxxx continue a character; every other byte starts one and is counted.
  for (const unsigned char* q = p; q != end; ++q) chars += (*q & 0xC0) != 0x80;
  // With 70 characters, this stops just past the tenth lead byte, with 60 left to show. The loop
  // after it skips the rest of that tenth character, which would otherwise show as "?" marks.
  for (; chars > kPathChars && begin != end; ++begin) chars -= (*begin & 0xC0) != 0x80;
  while (begin != end && (*begin & 0xC0) == 0x80) ++begin;
  // Stray continuation bytes were not counted above but count in shown(), so a malformed name can
  // also end in "...".
  return (begin != p ? "..." : "") + shown(begin, end, kPathChars);
}

} // namespace

// The words follow "Not pasted: ", hence the small first letters. The file's name is put in front
// only where one file is to blame or was being read when the limit was met.
std::string pasteProblemText(const pasteProblem& p) {
  const std::string file = p.path.empty() ? "" : shownPath(p.path) + ": ";
  switch (p.what) {
  case pasteProblem::none: return "";
  case pasteProblem::notAResult: {
    const auto* t = reinterpret_cast<const unsigned char*>(p.token.data());
    return file + "\"" + shown(t, t + p.token.size(), kTokenChars) + "\" (item " + std::to_string(p.item) +
           ", line " + std::to_string(p.line) + ") is not a result 0..36";
  }
  case pasteProblem::noResults: return "no results in the text";
  case pasteProblem::tooManyFiles: return "more than " + std::to_string(kMaxDroppedFiles) + " files at once";
  case pasteProblem::nulInName: return file + "%00 in a file name";
  case pasteProblem::rawNulInName: return file + "a NUL byte in a file name";
  // Kept apart from `unreadable`, since failureText words ENOENT as a missing folder.
  case pasteProblem::fileMissing: return file + "file is missing";
  case pasteProblem::tooLarge: return "the text is " + largerThanLimit();
  case pasteProblem::filesTooLarge: return file + "the files together are " + largerThanLimit();
  case pasteProblem::unreadable: return file + failureText(p.err);
  case pasteProblem::noMemory: return kNoMemory;
  }
  return "";
}

namespace {

// A bound on the memory, as the player may know it, and what it leaves.
std::string roomText(memoryBound bound, size_t room) {
  // Rounded down, while the need it is set against is rounded up, so a refusal never seems to have
  // had enough room.
  const std::string left = sizeText(room, rounding::down);
  switch (bound) {
  case memoryBound::physical: return "the machine's memory has " + left;
  case memoryBound::addressSpace: return "the address-space limit (ulimit -v) leaves " + left;
  case memoryBound::data: return "the data limit (ulimit -d) leaves " + left;
  case memoryBound::cgroup: return "the memory limit of its control group leaves " + left;
  case memoryBound::none: break;
  }
  return "";
}

// The bare reason without a lead-in, shared by the panel's "Not saved: " line and the quit
// question. An old file that could not be read and could not be put aside gives, with EIO, "old
// file stuck, disk error".
std::string saveProblemText(const saveProblem& why) {
  switch (why.kind) {
  case saveProblem::none: return "";
  case saveProblem::oldFileNotKept:
    return (why.unreadable ? "old file stuck, " : "old file not kept, ") + failureText(why.error);
  case saveProblem::notWritten: return failureText(why.error);
  }
  return "";
}

// A change as the player made it: a result, "del.", "clear" or a paste;
// anything else (the return of an earlier clear) by what it did to the count.
std::string changeName(const historyEdit& edit, size_t before) {
  // `drop` may be larger than the history, so it is capped first; otherwise the unsigned
  // subtraction would wrap. Example: before 3, drop 50, append 26 leaves 26, named below as "23
  // results put back".
  const size_t after = before - (edit.drop < before ? edit.drop : before) + edit.append.size();
  // The tests go from the narrowest case to the widest, and their order matters. A paste of a
  // single result has the same shape as a typed one, so it is named by its number too.
  if (edit.drop == 0 && edit.append.size() == 1) return std::to_string(edit.append[0]);
  if (edit.drop == 1 && edit.append.empty()) return "del.";
  if (edit.append.empty()) return "clear";
  if (edit.drop == 0) return "paste of " + results(edit.append.size());
  return after >= before ? results(after - before) + " put back" : results(before - after) + " removed";
}

} // namespace

std::string sizeText(size_t bytes, rounding r) {
  // The remainder adds one whole MB at most: 18 000 001 bytes read as 19 MB up and 18 MB down.
  // Adding before dividing could overflow for sizes near the top of size_t.
  const size_t mb = r == rounding::up ? bytes / kMB + (bytes % kMB != 0) : bytes / kMB;
  return std::to_string(mb) + " MB";
}

// The words suit files and folders, so an errno from elsewhere may read oddly here. 0 gives an
// empty string, and codes not listed get the system's own text.
std::string failureText(int err) {
  switch (err) {
  case 0: return "";
  case ENOSPC: return "disk full";
  case EDQUOT: return "disk quota full";
  case EROFS: return "folder is read-only";
  case EACCES:
  case EPERM: return "no permission";
  case EIO: return "disk error";
  case EINVAL: return "not a plain file";
  case ENOENT: return "folder is missing";
  case ENOTDIR: return "not a folder";
  case ENAMETOOLONG: return "name too long";
  case ENOLCK: return "locks not supported";
  case ENOMEM: return kNoMemory;
  case EFBIG: return largerThanLimit();
  default: return std::strerror(err);
  }
}

std::string notSavedText(const saveProblem& why) {
  return why.kind == saveProblem::none ? "" : "Not saved: " + saveProblemText(why);
}

std::string reloadedText() { return "Reloaded: the results file was changed by another program"; }

// The parameter `shown` is a count and hides the helper function of that name inside this body.
std::string reloadKeptText(size_t shown, const std::string& clearedPath, int err) {
  // An error, or no path at all, means the results live only in the undo steps, so the sentence
  // says when they will be gone. With ENOSPC the bracket ends in ": disk full".
  const std::string kept = err || clearedPath.empty()
                               ? " are kept until the program ends (not in " +
                                     (clearedPath.empty() ? std::string("a file") : baseName(clearedPath)) +
                                     (err ? ": " + failureText(err) : std::string()) + ")"
                               : " are kept in " + baseName(clearedPath);
  return reloadedText() + "; the " + results(shown) + " shown before" + kept + ": Ctrl+Z brings them back";
}

std::string setAsideText(const setAsideResult& aside) {
  // A file that could not be put aside is not reported here: the session turns it into a
  // saveProblem, which the "Not saved: " line words.
  if (aside.kind != setAsideResult::kept) return "";
  if (!aside.unreadable)
    return "Set aside: the results file held bytes that are not results; they are kept in " + aside.keptAs;
  return std::string(aside.changed ? "Not reloaded: the changed results file cannot be read ("
                                   : "Set aside: the results file cannot be read (") +
         failureText(aside.readError) + "); it is kept as " + aside.keptAs;
}

std::string unsavedText(const historyEdit& unsaved, const saveProblem& why) {
  // Only appended results are counted, as they are what quitting would lose. With none, the
  // unsaved change is a removal, and the file still holds what was removed.
  const size_t n = unsaved.append.size();
  const std::string problem = saveProblemText(why);
  const std::string said = problem.empty() ? "" : ": " + problem;
  if (n == 0) return "A deletion is not saved" + said + ". The file keeps the results deleted.";
  return std::to_string(n) + (n == 1 ? " result is" : " results are") + " not saved" + said + ". " +
         (n == 1 ? "It is" : "They are") + " lost if you quit now.";
}

std::string notClearedText(const std::string& clearedPath, int err) {
  return "Not cleared: cannot keep the results in " + baseName(clearedPath) + " (" + failureText(err) + ")";
}

std::string notLockedText(int err) { return "Not locked: " + failureText(err); }

std::string pastedText(size_t n) { return "Pasted: " + results(n); }

std::string notPastedText(const pasteProblem& problem) { return "Not pasted: " + pasteProblemText(problem); }

std::string undoneText(size_t before, size_t after) {
  // The larger count is chosen before subtracting, as size_t cannot go below zero: 27 to 26 gives
  // "1 result removed". The session passes the count after the save, so a reload made by that save
  // is included.
  return after >= before ? "Undone: " + results(after - before) + " put back"
                         : "Undone: " + results(before - after) + " removed";
}

std::string narrowingText(bool undone, bool up, size_t bets) {
  return std::string(undone ? "Undone: " : "Redone: ") + (up ? "the up arrow; " : "the down arrow; ") +
         std::to_string(bets) + (bets == 1 ? " bet" : " bets") + (undone ? " again" : "");
}

std::string redoneText(const historyEdit& step, size_t before) {
  // Must be called while the step is still on the redo stack and `before` is the count without it.
  return "Redone: " + changeName(step, before);
}

std::string notCopiedText(size_t textBytes, size_t capacity) {
  // Opposite roundings keep the two figures apart: 10 000 001 bytes against 10 000 000 read as 11
  // MB and 10 MB.
  return "Not copied: the history is " + sizeText(textBytes) + " of text, more than the clipboard takes (" +
         sizeText(capacity, rounding::down) + ")";
}

std::string outOfMemoryText() { return "Out of memory: the last step was not finished"; }

std::string noHelperThreadText(int err) {
  // The system's own words are used here, because failureText speaks of files: EINVAL would read
  // "not a plain file".
  return "Searching without a helper thread: the system would not start one (" + std::string(std::strerror(err)) +
         "); searches may take longer";
}

std::string tooltipText(tip which) {
  const auto keys = [](keyAction a) { return keyNames(a, " or "); };
  switch (which) {
  case tip::chart:
    // The 24 results and two per candle are plain text, so they must be changed by hand if the
    // chart changes.
    return "The charted side of the split over the last 24 results: a step up for a hit, "
           "down for a miss, two results a candle.\nRight button, drag: move the view.\n"
           "Left press, move, press: a trend line (Escape removes it while drawn).\n"
           "Release left Ctrl, then press three times: a projection.";
  case tip::up:
    return "Keep the bets on the charted side of the split (the number says how many). Keys: " +
           keyNames(keyAction::up);
  case tip::down:
    return "Keep the bets on the other side (the number says how many). Keys: " + keyNames(keyAction::down);
  case tip::middle: return "Show another split of the same bets. Keys: " + keyNames(keyAction::middle);
  case tip::del:
    return "Remove the newest result. Key: " + keys(keyAction::backspace) + ". " + keys(keyAction::undo) +
           " undoes any change, " + keys(keyAction::redo) + " redoes it";
  case tip::clear:
    // The file name is written out here, while other messages take it from the path they are
    // given; a renamed file needs this line changed too.
    return "Remove every result. " + keys(keyAction::undo) +
           " brings them back, even after a restart (they are kept in zuno.val.cleared)";
  case tip::tipButton: return "Open the tip page in the web browser";
  case tip::help: return "Short instructions";
  case tip::column:
    return "The results, newest on top. Type them: 0 to 36, a lone 1, 2 or 3 with " + keys(keyAction::enter) +
           ".\n" + keys(keyAction::copy) + " copies the history, oldest first; " + keys(keyAction::paste) +
           " or a drop adds results from text or a text file.\nSelected text here is copied as it is.";
  case tip::panel: return "The numbers bet on: red a-b, two that touch on the layout; blue, a lone number";
  }
  return "";
}

std::string keepsText(const std::vector<int>& bets) {
  // Starts with a line break because the session appends it directly to an arrow's tooltip.
  return "\nKeeps: " + (bets.empty() ? "none" : plainBetText(bets));
}

std::string notTransferredText(transferEnd why, bool drop) {
  switch (why) {
  case transferEnd::whole:
  case transferEnd::noText:
    break;
  case transferEnd::tooLong: return "the text is " + largerThanLimit();
  case transferEnd::noMemory: return kNoMemory;
  case transferEnd::stopped: return "the other program stopped sending";
  case transferEnd::tooSlow:
    // Whole seconds: the division drops any part of a second in the limit.
    return "the other program took too long (more than " + std::to_string(kTransferLimitMs / 1000) + " s)";
  case transferEnd::cancelled: return std::string("the ") + (drop ? "drop" : "paste") + " was cancelled (Escape)";
  case transferEnd::selfStopped:
    return std::string("this program was stopped (suspended) during the ") + (drop ? "drop" : "paste") +
           ", and it ran out of time";
  }
  return std::string("the ") + (drop ? "drop" : "clipboard") + " holds no text";
}

std::string transferUnderWayText(bool drop, size_t waiting) {
  // The session builds this again for each press made meanwhile and replaces the line, so the
  // number grows in place.
  std::string text = drop ? "Reading the drop" : "Pasting";
  text += ": waiting for the other program (Escape cancels)";
  if (waiting) text += "; " + std::to_string(waiting) + (waiting == 1 ? " press waits" : " presses wait") + " for it";
  return text;
}

std::string heldDoneText(const std::string& outcome, bool drop) {
  const std::string done = std::string("what was clicked or typed during the ") + (drop ? "drop" : "paste") +
                           " was done after it";
  // With no outcome before it the clause opens the sentence, so its first letter is made a capital
  // by ASCII arithmetic. This holds only while the clause starts with a small letter a to z.
  if (outcome.empty()) return static_cast<char>(done[0] - 'a' + 'A') + done.substr(1);
  return outcome + "; " + done;
}

std::string notTakenText(size_t refused, bool drop) {
  // Expects at least one refused press; the session clears the line itself when there were none.
  return "Not done: " + std::to_string(refused) + (refused == 1 ? " press" : " presses") + " during the " +
         (drop ? "drop" : "paste") + " (Help, Tip, copy, paste and the scale keys do not wait for it)";
}

std::string notMadeText(notMade what) {
  switch (what) {
  case notMade::change: break;
  case notMade::undo: return std::string("Not undone: ") + kNoMemory + "; the history is as it was";
  case notMade::redo: return std::string("Not redone: ") + kNoMemory + "; the history is as it was";
  case notMade::paste: return std::string("Not pasted: ") + kNoMemory;
  }
  return "Out of memory: the history is as it was";
}

// The promise about the middle button rests on the session leaving that button active after a
// failed search while the arrows are off.
std::string noSplitText() { return "Out of memory: no split was searched; the middle button tries again"; }

std::string noRoomToReadText(size_t textBytes, size_t need, memoryBound bound, size_t room) {
  return "reading " + sizeText(textBytes) + " of text needs up to " + sizeText(need) + " of memory; " +
         roomText(bound, room);
}

std::string noRoomToPasteText(size_t n, size_t need, memoryBound bound, size_t room) {
  return std::to_string(n) + (n == 1 ? " result needs about " : " results need about ") + sizeText(need) +
         " of memory; " + roomText(bound, room);
}

const char* noOpenGlText() { return "OpenGL is not available"; }

std::string noSplitYetText() {
  const std::string keys = keyNames(keyAction::middle);
  // Only the first key of the list is named. Without a comma, find returns npos and substr keeps
  // the whole text.
  return "The middle button (or " + keys.substr(0, keys.find(',')) + ") shows a split";
}

// The struct holds bare pointers, so these must stay string literals, which last as long as the
// program; pointers into a temporary string would dangle.
quitWords quitQuestionWords() { return {"Zuno 14.3: not saved", "Stay", "Quit anyway"}; }

std::string tipAddressText(const std::string& url) {
  return "No web browser could be started. The tip page is:\n" + url;
}
