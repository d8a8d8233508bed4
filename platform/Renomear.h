#pragma once
// Renaming a file over another durably, as a program swap needs it: when the
// call returns, the name is on disk and names the whole file, and a power
// cut at any instant leaves the old file or the new one under it.
#include <string>

namespace platform {

// Gives the file `de` the name `para` (on the same file system), replacing a
// file of that name.
//
// Linux: the file's data put on disk, rename, then the folder of each name
// synchronised.
// Windows: the file's buffers flushed, then a rename of POSIX semantics,
// which replaces also a file another program holds open sharing delete
// (Windows 10 1607 and later, on NTFS), else MoveFileExW replacing and
// writing through; a replacement refused because the old file is in use (a
// reader that does not share delete) is tried again for up to two seconds.
//
// Returns 0, or the errno of the step that failed (ENOENT: no `de`; EACCES:
// the old file still in use).
int renomearDuravel(const std::string& de, const std::string& para);

// The name a running program's file is given while another file takes its
// own (Windows): `programa` + this suffix. The next start removes it.
inline constexpr const char* kSufixoProgramaSubstituido = ".substituido";

// Gives `de` the name `para`, durably, where `para` is the file of a program
// that may be running now (this one, or another copy that has not ended).
// Linux: renomearDuravel (a running program's file is replaced like any).
// Windows: renomearDuravel when no program runs from `para` any more; when
// that is refused as in use (after its two seconds of tries): a file a
// running program was started from cannot be replaced, removed or opened
// for writing, but it can be renamed: `de` is put on disk,
// the running program's file is renamed aside (`para` +
// kSufixoProgramaSubstituido, replacing an earlier one no program runs
// from; written through, as no handle on it may flush), then `de` takes the
// name; when that fails the running program's file gets its name back. The
// aside file is removed when no program runs from it any more, else left.
// Between the two renames no file has the name: a power cut there leaves
// the program under the aside name.
// Returns 0, or the errno of the step that failed.
int substituirProgramaEmUso(const std::string& de, const std::string& para);

}  // namespace platform
