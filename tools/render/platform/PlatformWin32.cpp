/*
 * Answers the tool's questions about descriptors, terminals, write permission and name lengths
 * through the Windows C runtime and the Win32 API.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/Platform.h"

namespace tarrabel {

bool holdClosedStandardDescriptors() {
    bool outputClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        const int held = _open("NUL", _O_RDONLY | _O_BINARY);
        // If the null device opened under another number, it is copied onto `fd` and the spare is
        // closed.
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
        // Noted even if the null device could not be opened.
        outputClosed = outputClosed || fd == 1;
    }
    return outputClosed;
}

void makeStandardOutputBinary() { _setmode(1, _O_BINARY); }

bool standardOutputIsTerminal() { return _isatty(1) != 0; }

bool userMayWrite(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
           _waccess(path.c_str(), 2) == 0;
}

// 255 UTF-16 units; a UTF-8 name of 255 bytes never holds more.
std::size_t nameLimit(const std::filesystem::path&) { return 255; }

}  // namespace tarrabel
