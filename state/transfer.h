#pragma once
// How long a paste or a drop may take, in all: the other program sends it in
// one piece or in many, and the window waits for it only this long.

// The whole transfer, from the request to the last part.
constexpr long long kTransferLimitMs = 5000;
// Silent this long when the limit came, the other program has stopped sending;
// otherwise it was still sending, only too slowly.
constexpr long long kTransferSilenceMs = 3000;

// How a transfer ended.
enum class transferEnd {
  whole,     // every byte came
  noText,    // nothing to read, or in no form the program reads
  tooLong,   // more than the program takes
  noMemory,  // more than the memory holds
  stopped,   // the other program stopped sending
  tooSlow,   // it was still sending when the time was up
  cancelled, // the player cancelled it (Escape)
};

// The time of one transfer, on a clock a test can set.
class transferWatch {
public:
  // A source of milliseconds; the steady clock unless a test gives one.
  using clock = long long (*)();
  explicit transferWatch(clock now = steadyNow) : now_(now), start_(now()), heard_(start_) {}

  // The other program answered or sent a part.
  void heard() { heard_ = now_(); }
  // Milliseconds left until the limit; 0 once it is reached.
  long long leftMs() const;
  // Why a transfer that is still going when the limit comes ends: stopped or tooSlow.
  transferEnd overdue() const;

  static long long steadyNow();

private:
  clock now_;
  long long start_, heard_;
};
