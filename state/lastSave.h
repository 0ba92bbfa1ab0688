#pragma once
// The state file's last save when the program cannot make its own: a copy of
// what the file is to hold, kept current at every save, that a signal handler
// can write with async-signal-safe calls only (the GUI thread may be stuck
// where it cannot be reached, in a GL driver say).
#include <atomic>
#include <string>
#include <vector>

#include "state/filesystem.h"

class lastSave {
public:
  lastSave() = default;
  ~lastSave();
  lastSave(const lastSave&) = delete;
  lastSave& operator=(const lastSave&) = delete;

  // Before a save of `bytes` to `path` (a link there is followed, as
  // writeFileAtomically does), `known` being the file last read or written
  // there (not `exists` when none): from now on the bytes are the ones to
  // write. Never throws: without the memory for the copy, no last save is
  // made at all.
  void expect(const std::string& path, const std::vector<unsigned char>& bytes, const fileId& known) noexcept;
  // After that save: `onDisk` when the file holds the bytes (a last save has
  // nothing to do), else the last save still writes them.
  void saved(bool onDisk) noexcept;

  // The outcome of writeNow.
  enum outcome { nothingToDo, written, refused, failed, busy };
  // Async-signal-safe, from any thread: writes the bytes last expected and
  // not on disk yet, as writeFileAtomically would (a temporary beside the
  // file, fsynced, renamed over it, the folder fsynced; the file's mode kept),
  // so the file is whole whatever happens. Only over the file last known
  // there, or where nothing is: one that another program changed, or that
  // is not the one known, is refused. `busy` while the GUI thread is between
  // two copies: to be tried again a moment later. The calls go through
  // sysCalls.
  outcome writeNow() noexcept;

private:
  struct copy; // what writeNow needs, every name and number made beforehand
  // Puts `next` in place of the copy writeNow reads, which it never sees half
  // made: waits while a writeNow holds the one in place (the program ends
  // with it).
  void publish(copy* next) noexcept;
  std::atomic<copy*> current_{nullptr};
  std::atomic<int> updating_{0}, writing_{0};
};
