#pragma once
// The bare system calls that the benchmarks' floors make: POSIX descriptors, or Win32 file
// handles in the Windows build (win32/), so that a floor there makes the calls a Windows program
// makes. Every failure aborts: a floor that cannot do its work measures nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace floorio {

using Handle = intptr_t;
enum Mode { kRead, kUpdate, kCreate, kCreateEmpty }; // kCreateEmpty cuts an existing file to 0

Handle Open(const std::filesystem::path& path, Mode mode);
uint64_t Size(Handle file);
// Reads up to length bytes at offset; returns how many were read.
size_t ReadAt(Handle file, void* out, size_t length, uint64_t offset);
void WriteAt(Handle file, const void* data, size_t length, uint64_t offset);
void Truncate(Handle file, uint64_t size);
// Written to the disk, so that a timed cut of the file does not also drop its unwritten pages.
void Sync(Handle file);
void Close(Handle file);

} // namespace floorio
