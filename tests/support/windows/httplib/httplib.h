#pragma once
// cpp-httplib as the tests include it here: its header brings in <windows.h>, whose macros for the
// A and W forms of the file calls would rename the program's own functions of the same names
// (DeleteFile, CreateDirectory, …, platform/files.h; FindText, text/marker_text.h) in every test
// that has a loopback server.

#include_next <httplib.h>

#undef DeleteFile
#undef CreateDirectory
#undef SetFileAttributes
#undef GetFileAttributes
#undef CreateWindow
#undef FindText
