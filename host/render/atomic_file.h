// Output files that are whole or not there. A file is written under a
// temporary name in its own folder (".NAME.PID-N.tmp") and renamed to its
// name once it is complete, so that a run stopped half-way, or a failed
// write, never leaves part of a file under the name asked for: what failed
// is removed, and a file that a failed write was to replace is removed too,
// as it is not this run's.
//
// A symbolic link is followed: the file it names is replaced, the link
// stays. A name that is no regular file (a device such as /dev/stdout or
// /dev/null, a FIFO), a link to nothing, and a name whose folder takes no
// new file are written in place, as a plain fopen would.
//
// Used by every output of the hosts: dumps, screenshots, the tone log, the
// WAV and the recording. Any thread; each file by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace render {

// Opens `path` for writing ("wb"). Returns nullptr with errno set when it
// cannot be created.
std::FILE* openAtomic(const std::string& path);

// What the caller of closeAtomic knows of its own writing.
enum class Written : std::uint8_t { Whole, Cut };

// Ends a file of openAtomic: flushes and closes it and, when it is written
// Whole (what the caller wrote went well), gives it its name. Returns 0, or the
// errno of what failed (EIO for an earlier write error of the stream, or
// for a file not whole), and then no file is there under the name.
int closeAtomic(std::FILE* file, Written written = Written::Whole);

// Ends a file of openAtomic that the run gave up on before it was written
// (a bad command line, a writer destroyed unfinished): what was written is
// removed, and a file that was there before stays as it was. A file neither
// closed nor dropped by the time the process exits is dropped then.
void dropAtomic(std::FILE* file);

// Writes a whole file through `write`, which creates the file whose name it
// is given and returns false with `error` set when it cannot. The error's
// mention of that name is the final name's.
bool writeAtomically(const std::string& path,
                     const std::function<bool(const std::string& name, std::string& error)>& write,
                     std::string& error);

}  // namespace render
