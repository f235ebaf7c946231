// Whole-file reading and writing, and the rules for file names: every file vorrel touches is
// read or written in one piece, through the file-system seam.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace report {

// Names are as the seam takes them (report/platform/file_system.h): on Windows UTF-8, exactly
// as the user typed them; elsewhere the bytes given.

// True when the name holds "*" or "?": such a name is never looked up, read or written.
bool HoldsWildcard(std::string_view name);

// False when the name is empty, holds "*" or "?", or ends with ":"; otherwise true when the
// file system has an entry of that name that is not a folder.
bool FileExists(std::string_view name);

// False when the name is empty or holds "*" or "?"; otherwise true when it is a folder.
bool FolderExists(std::string_view name);

// Why a file that did not read cannot be read, for saying so: the name is a folder; an entry
// that is no regular file, is held by another program or may not be read; or no entry at all.
enum class Unreadable { kFolder, kNotReadable, kMissing };
Unreadable WhyUnreadable(std::string_view name);

// The path up to and including its last folder separator ("\" or ":" on Windows, "/"
// elsewhere); empty when it has none, or is empty or longer than 260 characters (as the system
// counts them: UTF-16 units on Windows). FolderOfPath("./out/report.rtf") is "./out/" natively.
std::string FolderOfPath(std::string_view path);

// A file name that a data file writes (text in the system's code page, such as a picture
// path) as a name for the functions here: on Windows converted exactly from the ANSI code page,
// empty when it is not valid there; elsewhere unchanged.
std::string FileNameFromText(std::string_view text);

// A file name as text in the system's code page, for showing it next to text from the files.
std::string TextFromFileName(std::string_view name);

// The whole content of an existing regular file, or empty text when it is missing, held by
// another program (Windows: open for writing; natively: an exclusive lock), not a regular
// file, unreadable, or the name is empty or holds "*" or "?". It is read shared with other
// readers; reading never creates a file.
std::string ReadWholeFile(std::string_view name);

// Like ReadWholeFile, but false when any step fails, the final close included.
bool ReadExistingFile(std::string_view name, std::string& content);

// Reads an existing regular file whole, as ReadExistingFile does, but a piece at a time, for a
// caller that turns the bytes into something else as they come and so never holds them all
// (a picture made hex text): start(size) first, which says whether to go on, then take(piece)
// for each piece in file order. False when any step fails, the final close included, or when
// start declines; the caller then drops what it made.
bool ReadExistingFileInPieces(std::string_view name, const std::function<bool(uint64_t size)>& start,
                              const std::function<void(std::string_view piece)>& take);

// Replaces the file's whole content with content followed by ending, in one step: the new
// bytes go to a temporary file beside it, which then takes its place (platform::Replacement
// says what the replaced file keeps, and how links, leftovers and signals are handled). On any
// failure the file keeps its old bytes and no temporary file is left. Only a regular file that
// may be written and that no other program holds is replaced. False when anything failed.
bool WriteWholeFile(std::string_view name, std::string_view content, std::string_view ending = {});

}  // namespace report
