#include "session/sentences.h"

#include <cerrno>
#include <cstring>

#include "state/filesystem.h"

namespace {
// Decimal megabytes, rounded up: a limit is never said smaller than it is.
std::string megabytes(size_t bytes) { return std::to_string((bytes + 999999) / 1000000) + " MB"; }

// A bound on the memory, as the player may know it, and what it leaves.
std::string roomText(memoryBound bound, size_t room) {
  switch (bound) {
  case memoryBound::physical: return "the machine's memory has " + megabytes(room);
  case memoryBound::addressSpace: return "the address-space limit (ulimit -v) leaves " + megabytes(room);
  case memoryBound::data: return "the data limit (ulimit -d) leaves " + megabytes(room);
  case memoryBound::cgroup: return "the memory limit of its control group leaves " + megabytes(room);
  case memoryBound::none: break;
  }
  return "";
}

std::string saveProblemText(const saveProblem& why) {
  switch (why.kind) {
  case saveProblem::none: return "";
  case saveProblem::oldFileNotKept:
    return (why.unreadable ? "old file stuck, " : "old file not kept, ") + failureText(why.error);
  case saveProblem::notWritten: return failureText(why.error);
  }
  return "";
}
} // namespace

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
  case EFBIG: return "larger than " + megabytes(kMaxInputBytes);
  case ENOMEM: return "not enough memory";
  default: return std::strerror(err);
  }
}

std::string notSavedText(const saveProblem& why) {
  return why.kind == saveProblem::none ? "" : "Not saved: " + saveProblemText(why);
}

std::string reloadedText() { return "Reloaded: the results file was changed by another program"; }

std::string setAsideText(const setAsideResult& aside) {
  if (aside.kind != setAsideResult::kept) return "";
  if (!aside.unreadable)
    return "Set aside: the results file held bytes that are not results; they are kept in " + aside.keptAs;
  return std::string(aside.changed ? "Not reloaded: the changed results file cannot be read ("
                                   : "Set aside: the results file cannot be read (") +
         failureText(aside.readError) + "); it is kept as " + aside.keptAs;
}

std::string unsavedText(const historyEdit& unsaved, const saveProblem& why) {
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

std::string notTransferredText(transferEnd why, bool drop) {
  switch (why) {
  case transferEnd::whole:
  case transferEnd::noText:
    break;
  case transferEnd::tooLong: return std::string("the text is larger than ") + kMaxInputText;
  case transferEnd::noMemory: return "not enough memory";
  case transferEnd::stopped: return "the other program stopped sending";
  case transferEnd::tooSlow:
    return "the other program took too long (more than " + std::to_string(kTransferLimitMs / 1000) + " s)";
  case transferEnd::cancelled: return std::string("the ") + (drop ? "drop" : "paste") + " was cancelled (Escape)";
  }
  return std::string("the ") + (drop ? "drop" : "clipboard") + " holds no text";
}

std::string notMadeText(notMade what) {
  switch (what) {
  case notMade::change: break;
  case notMade::undo: return "Not undone: not enough memory; the history is as it was";
  case notMade::redo: return "Not redone: not enough memory; the history is as it was";
  case notMade::paste: return "Not pasted: not enough memory";
  }
  return "Out of memory: the history is as it was";
}

std::string noSplitText() { return "Out of memory: no split was searched; the middle button tries again"; }

std::string noRoomToReadText(size_t textBytes, size_t need, memoryBound bound, size_t room) {
  return "reading " + megabytes(textBytes) + " of text needs up to " + megabytes(need) + " of memory; " +
         roomText(bound, room);
}

std::string noRoomToPasteText(size_t n, size_t need, memoryBound bound, size_t room) {
  return std::to_string(n) + (n == 1 ? " result needs about " : " results need about ") + megabytes(need) +
         " of memory; " + roomText(bound, room);
}
