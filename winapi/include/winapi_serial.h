// Part of <windows.h>: files and serial communication devices (kernel32).
#pragma once

/* ---- error codes of the file and device functions ---- */
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_TOO_MANY_OPEN_FILES
// Each code is defined only when no other part of <windows.h> has defined it already, so the same
// value can come from either header without a redefinition.
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_WRITE_FAULT
// Every write fails with this while WinapiLineFailWrites holds the port's writes.
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif
#ifndef ERROR_GEN_FAILURE
// Reads, writes and ClearCommError fail with this on a handle whose line device went away, until
// that handle is closed.
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif

/* ---- files ---- */
#define GENERIC_READ 0x80000000L
// Access bits, OR-ed together for a handle that both reads and writes.
#define GENERIC_WRITE 0x40000000L

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// Creation dispositions are plain numbers, not bits: CreateFileA takes exactly one of them.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// The FILE_FLAG_ values sit in the top bits of the same dwFlagsAndAttributes word as the
// FILE_ATTRIBUTE_ bits, so both kinds can be OR-ed into one argument.
#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
// GetFileAttributesA's failure value has every bit set, including FILE_ATTRIBUTE_DIRECTORY, so
// compare a result with it before testing any single attribute.
#define INVALID_FILE_ATTRIBUTES ((DWORD) - 1)

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// A name "COMn" opens serial port n; when a line is attached to that port, it opens the in-process
// line instead of a device.
WINUSERAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile);
WINUSERAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
WINUSERAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
WINUSERAPI BOOL WINAPI CloseHandle(HANDLE hObject);
WINUSERAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                 BOOL bFailIfExists);
WINUSERAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
WINUSERAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// The plain names map only to the ANSI functions.
#define CreateFile CreateFileA
#define CopyFile CopyFileA
#define DeleteFile DeleteFileA
#define GetFileAttributes GetFileAttributesA

/* ---- serial communication devices ---- */
#define CBR_110 110
// The CBR_ values are the baud rates themselves, so DCB.BaudRate can also take a rate that has no
// constant.
#define CBR_300 300
#define CBR_600 600
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_14400 14400
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_56000 56000
#define CBR_57600 57600
#define CBR_115200 115200
#define CBR_128000 128000
#define CBR_256000 256000

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

// These are codes, not counts: 0 means one stop bit. At 8 data bits, NOPARITY and ONESTOPBIT a
// character takes 1 + 8 + 0 + 1 = 10 bits, so at 9600 baud it is whole after 10 * 1000000 / 9600 =
// 1041 us.
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

// The modes must fit the two-bit fDtrControl field, and the RTS modes the two-bit fRtsControl
// field: 0..3 at most.
#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02

#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03

// PurgeComm takes these as bits, OR-ed together.
#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

// ClearCommError reports these bits in its error mask; CE_FRAME, CE_RXPARITY, CE_OVERRUN and
// CE_BREAK are the ones WinapiLinePut can attach to a byte.
#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010
#define CE_TXFULL 0x0100
#define CE_PTO 0x0200
#define CE_IOE 0x0400
#define CE_DNS 0x0800
#define CE_OOP 0x1000
#define CE_MODE 0x8000

// EscapeCommFunction takes one of these codes per call; they are not bits.
#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define RESETDEV 7
#define SETBREAK 8
#define CLRBREAK 9

// The fourteen bit fields add up to exactly 32 bits and share the one DWORD at offset 8, which
// puts wReserved at offset 12.
typedef struct _DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;

typedef struct _COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    // The seven flags and fReserved fill the first DWORD (7 + 25 bits), so cbInQue is at offset 4.
    DWORD cbInQue;
    DWORD cbOutQue;
} COMSTAT, *LPCOMSTAT;

// All values are milliseconds. A read's total limit is the multiplier times the bytes asked for,
// plus the constant: multiplier 10 and constant 100 give 600 ms for 50 bytes.
typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

#ifdef __cplusplus
// The sizes and offsets pin these structures to the 32-bit Windows layout. The checks run only
// when the header is compiled as C++.
static_assert(sizeof(DCB) == 28, "DCB is 28 bytes");
static_assert(offsetof(DCB, DCBlength) == 0, "DCB.DCBlength");
static_assert(offsetof(DCB, BaudRate) == 4, "DCB.BaudRate");
static_assert(offsetof(DCB, wReserved) == 12, "DCB.wReserved");
static_assert(offsetof(DCB, XonLim) == 14, "DCB.XonLim");
static_assert(offsetof(DCB, XoffLim) == 16, "DCB.XoffLim");
static_assert(offsetof(DCB, ByteSize) == 18, "DCB.ByteSize");
static_assert(offsetof(DCB, Parity) == 19, "DCB.Parity");
static_assert(offsetof(DCB, StopBits) == 20, "DCB.StopBits");
static_assert(offsetof(DCB, XonChar) == 21, "DCB.XonChar");
static_assert(offsetof(DCB, XoffChar) == 22, "DCB.XoffChar");
static_assert(offsetof(DCB, ErrorChar) == 23, "DCB.ErrorChar");
static_assert(offsetof(DCB, EofChar) == 24, "DCB.EofChar");
static_assert(offsetof(DCB, EvtChar) == 25, "DCB.EvtChar");
static_assert(offsetof(DCB, wReserved1) == 26, "DCB.wReserved1");
static_assert(sizeof(COMSTAT) == 12, "COMSTAT is 12 bytes");
static_assert(offsetof(COMSTAT, cbInQue) == 4, "COMSTAT.cbInQue");
static_assert(offsetof(COMSTAT, cbOutQue) == 8, "COMSTAT.cbOutQue");
static_assert(sizeof(COMMTIMEOUTS) == 20, "COMMTIMEOUTS is 20 bytes");
// 20 bytes is 5 * 4, so this holds only where ULONG_PTR and HANDLE are 4 bytes each.
static_assert(sizeof(OVERLAPPED) == 20, "OVERLAPPED is 20 bytes");
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12, "SECURITY_ATTRIBUTES is 12 bytes");
#endif

WINUSERAPI BOOL WINAPI SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);
WINUSERAPI BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB);
WINUSERAPI BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB);
WINUSERAPI BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
WINUSERAPI BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
// The error bits a queued byte carries come back from the first call after that byte is queued.
WINUSERAPI BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);
WINUSERAPI BOOL WINAPI PurgeComm(HANDLE hFile, DWORD dwFlags);
WINUSERAPI BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc);
