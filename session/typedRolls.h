#pragma once
// Results typed as digits. 0 and 4..9 are whole results at once; 1, 2 and 3
// wait, since a second digit may make 10..36 of them.

class typedRolls {
public:
  // A digit 0..9 typed. Writes the results it completes to `out`, oldest first,
  // and returns how many (0, 1 or 2): a second digit that cannot follow the
  // waiting one completes that one alone and is then taken as a first digit.
  int digit(int d, int out[2]);

  // Return, Enter or a pause: the waiting digit as a result, or -1 when none waits.
  int complete();

  // Backspace: forgets the waiting digit; false when none waited.
  bool drop();

  // The digit waiting for a second one, or -1.
  int waiting() const { return waiting_; }

private:
  int waiting_ = -1;
};
