#pragma once
// How long a paste or a drop may take, in all: the other program sends it in
// one piece or in many, and the window waits for it only this long.

// The whole transfer, from the request to the last part.
constexpr long long kTransferLimitMs = 5000;
// Silent this long when the limit came, the other program has stopped sending;
// otherwise it was still sending, only too slowly.
constexpr long long kTransferSilenceMs = 3000;
// A wait that ended this much later than it was allowed to last: the program
// itself did not run meanwhile (stopped, suspended, starved), and that time is
// nobody's silence.
constexpr long long kNotRunningMs = 250;
// Not run this long in all, a transfer that ran out of time was cut by this
// program's own stop, not by the other program.
constexpr long long kCutByStopMs = 1000;
// The caller looks at the time again at least this often while it waits, so
// that a stop is measured to within this much.
constexpr long long kLookMs = 200;

// How a transfer ended.
enum class transferEnd {
  whole,     // every byte came
  noText,    // nothing to read, or in no form the program reads
  tooLong,   // more than the program takes
  noMemory,  // more than the memory holds
  stopped,   // the other program stopped sending
  tooSlow,   // it was still sending when the time was up
  cancelled, // the player cancelled it (Escape)
  selfStopped, // this program was stopped (or suspended) while it waited, and the time ran out
};

// The time of one transfer, from readings of the caller's clock in
// milliseconds (a monotonic one), so that tests decide the time. Time in
// which the program did not run (a wait that ended well after the time it was
// allowed) is added to the limit: the other program had no chance to be heard.
class transferWatch {
public:
  explicit transferWatch(long long nowMs) : start_(nowMs), heard_(nowMs), looked_(nowMs) {}

  // The other program answered or sent a part.
  void heard(long long nowMs);
  // Milliseconds left until the limit; 0 once it is reached. The caller waits
  // at most that long, and at most kLookMs, before it asks again.
  long long leftMs(long long nowMs);
  // Why a transfer that is still going when the limit comes ends: stopped,
  // tooSlow, or selfStopped.
  transferEnd overdue(long long nowMs) const;
  // The time this program was found not running, in all.
  long long notRunningMs() const { return notRunning_; }

private:
  // Notes a reading: a gap since the last one longer than the wait allowed is time not run.
  void look(long long nowMs);

  long long start_, heard_;
  long long looked_, allowed_ = 0; // the last reading, and how long the caller could wait after it
  long long notRunning_ = 0;
};
