#pragma once
// The one clock of the program: the search's time box, the typing pause and
// the transfers' limits all read it, and tests give their own.

// Milliseconds from some fixed point; injected so that tests decide what time
// it is. The search reads it at every pass, far more often than a millisecond
// changes; a clock may say how many readings after one give the same answer,
// and those cost no call.
class msClock {
public:
  virtual ~msClock() = default;
  long long nowMs() {
    if (repeats_ > 0) {
      --repeats_;
      return last_;
    }
    return last_ = read(repeats_);
  }
  // The time now, asked of the source whatever the readings before it said:
  // for a pause that must have passed, and a search's first reading.
  long long freshMs() {
    forget();
    return nowMs();
  }

protected:
  // The time now; may set `repeats` (0 on entry): how many of the readings
  // after this one answer the same without asking.
  virtual long long read(long long& repeats) = 0;
  // The next reading asks read() again.
  void forget() { repeats_ = 0; }

private:
  long long last_ = 0, repeats_ = 0;
};

// The monotonic clock. Only every 64th reading asks the system: the time box's
// edges move by a few microseconds at most.
class steadyMsClock : public msClock {
protected:
  long long read(long long& repeats) override;
};
