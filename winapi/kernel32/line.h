// The in-process lines behind COM ports (line.cpp), as serial.cpp opens and
// works them: a port with a line attached opens it instead of a device.
#ifndef WINAPI_KERNEL32_LINE_H
#define WINAPI_KERNEL32_LINE_H

#include <windows.h>

namespace winapi {

// 1 when COMn (1..16) is an in-process line.
bool lineAttached(int port);
// The line's device is there: the port is open on it. Else false and
// ERROR_FILE_NOT_FOUND.
bool lineOpen(int port);
void lineClose(int port);
// ReadFile, WriteFile, ClearCommError and PurgeComm on the port's line.
BOOL lineRead(int port, void* buf, DWORD n, DWORD* got);
BOOL lineWrite(int port, const void* buf, DWORD n, DWORD* done);
BOOL lineErrors(int port, DWORD* errors, COMSTAT* stat);
BOOL linePurge(int port, DWORD flags);

} // namespace winapi

#endif
