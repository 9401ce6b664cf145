#pragma once

#include <string>

// The system's loader trusts a module file's headers: it maps each segment
// or section where they say and touches the pages, so a file cut short (a
// copy still in progress) or damaged ends the process with SIGBUS or worse.
// This reads the headers first, as data, and refuses such a file in a line.
//
// An ELF file: a sane header, the program headers and the section headers
// within the file, every segment's bytes within the file. A PE file (a
// Windows DLL): the DOS and PE headers, the optional header and the section
// table within the file, every section's raw bytes and the COFF symbol table
// within the file. A file of neither kind is left to the loader, which
// refuses it with a reason of its own.

// Throws std::runtime_error naming shownAs (the user's file; path may be a
// private copy of it) for a file that is missing, not a regular file,
// unreadable, or a module cut short or damaged.
void checkPluginFile(const std::string& path, const std::string& shownAs);
