#pragma once
// File-system helpers.
#include <string>
#include <vector>

// True when something of that name exists (file, folder or other). An error
// other than "not found" counts as existing, so nothing is treated as absent
// (and overwritten) only because it could not be looked at.
bool fileExits(std::string path);

// Makes the running executable's folder the current directory; failures are ignored.
void AppSetWorkingDir();

// The whole content of a file; false when it cannot be opened. A read error part
// way keeps the bytes read before it.
bool readFileBytes(const std::string& path, std::vector<unsigned char>& out);

// Replaces `path` with `bytes` so that a crash at any moment leaves either the
// old content or the new one, whole: a temporary file in the same folder,
// fsync, rename over `path`, fsync of the folder. False on any failure, in
// which case `path` is untouched.
bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);
