// The kinds of file system that publishing meets, played by a seccomp filter where this one is
// another: the calls it cannot do refused, with the error such a file system gives. The filter
// stays through exec, for a program run under it.
#pragma once

// Where the files are published: a file system with unnamed files, as a privileged process or
// a recent kernel links them (through their descriptor), or as an ordinary process on an older
// kernel does (through /proc); or one without unnamed files.
enum class FileSystem { WithUnnamedFiles, WithUnnamedFilesLinkedThroughProc, WithoutUnnamedFiles };

inline constexpr FileSystem FileSystems[] = {FileSystem::WithUnnamedFiles,
                                             FileSystem::WithUnnamedFilesLinkedThroughProc,
                                             FileSystem::WithoutUnnamedFiles};

const char* NameOf(FileSystem fileSystem);

// From now on the system refuses what `fileSystem` cannot do, as it refuses it: an open with
// O_TMPFILE where there are no unnamed files, a link of a descriptor (AT_EMPTY_PATH) where the
// kernel wants a privilege for it. For a child process: ends it (exit 90) when it cannot.
void BehaveAs(FileSystem fileSystem);
