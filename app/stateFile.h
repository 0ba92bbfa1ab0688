#pragma once
// The state file: one byte per roll, oldest first, nothing else.
#include <string>
#include <vector>

struct DecodedRolls {
  std::vector<int> rolls; // the bytes that are wheel numbers 0..36, in file order
  bool hadInvalid = false;
};

// Each byte is read as a signed 8-bit value; anything outside 0..36 is skipped,
// since a roll is later used as a bit index into a 37-bit set.
DecodedRolls decodeRolls(const std::vector<unsigned char>& bytes);

// The low 8 bits of every roll, in order.
std::vector<unsigned char> encodeRolls(const std::vector<int>& rolls);

// The history column: bold, newest roll first, one per line.
std::string historyHtml(const std::vector<int>& rolls);

// Appends the rolls stored at `path` to `rolls`. When the file holds bytes that
// are not rolls, its original bytes are first kept beside it as `path`.bad (or
// .bad.1, .bad.2, ... when that exists already). Returns false when the file
// must not be rewritten from `rolls` yet: it could not be read whole, or its
// odd bytes could not be kept aside.
bool loadStateFile(const std::string& path, std::vector<int>& rolls);

// Replaces the file's content with `rolls`, atomically. False on failure.
bool saveStateFile(const std::string& path, const std::vector<int>& rolls);
