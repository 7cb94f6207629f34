// The Win32 subset the plug-in and the stand-in host call, for the 32-bit
// Linux build. Names, types, calling conventions and constant values are the
// documented Win32 ones; the implementation is in this folder's libraries.
#ifndef WINAPI_WINDOWS_H
#define WINAPI_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

// WINAPI marks functions with the stdcall convention, in which the called function pops its own
// arguments. A function pointer cast to one of these types must be declared with the same
// convention, or the stack is left unbalanced after each call.
#define WINAPI __attribute__((stdcall))
#define CALLBACK __attribute__((stdcall))
#define APIENTRY WINAPI

#ifdef __cplusplus
// C linkage keeps the exported names unmangled, so C and C++ callers resolve the same symbols in
// this folder's libraries.
#define WINAPI_EXTERN extern "C"
#else
#define WINAPI_EXTERN extern
#endif
// Default visibility exports each declared function from the shared library even when the library
// is built with hidden visibility as its default.
#define WINUSERAPI WINAPI_EXTERN __attribute__((visibility("default")))

// BOOL is a plain int, so any nonzero value counts as true; test results against FALSE rather than
// comparing them with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// These widths match Win32 only on the 32-bit build, where long and pointers are 32 bits; DWORD,
// LONG and the *_PTR types would all widen on a 64-bit build.
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef long LONG;
typedef unsigned long ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// WCHAR is a 16-bit UTF-16 unit, not wchar_t, which is 32 bits on Linux; L"" literals therefore do
// not convert to LPCWSTR.
typedef unsigned short WCHAR;
typedef float FLOAT;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
// INT_PTR and UINT_PTR are pointer-sized only because pointers are 32 bits here.
typedef int INT_PTR;
typedef unsigned int UINT_PTR;
typedef long LONG_PTR;
typedef unsigned long ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
// WPARAM is unsigned and LPARAM signed. A pointer carried in either survives the round trip only
// while pointers fit in 32 bits.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
// The anonymous struct overlays QuadPart. On little-endian x86, LowPart holds the low 32 bits:
// QuadPart 0x100000002 reads back as LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER;

// Each handle becomes a pointer to its own struct type. Passing an HDC where an HWND is expected
// fails to compile, although no code ever reads the struct.
#define DECLARE_HANDLE(name)                                                                       \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__* name
// HANDLE is void*, so every typed handle converts to it implicitly, but not back again.
typedef void* HANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HGLOBAL_);
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
// HMODULE is the same type as HINSTANCE, so module handles can be passed wherever an instance is
// expected.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// GetProcAddress returns this generic type; cast it to the real function type, including the
// stdcall convention, before calling through it.
typedef int(WINAPI* FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif
#define MAX_PATH 260
// This is -1 cast to a pointer, with all bits set, and it is distinct from NULL. CreateFileA
// signals failure with this value, while other handle-returning calls use NULL.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR) - 1)

// The argument is first widened to DWORD_PTR, so a negative argument is split by its bits. For
// example, 0x56781234 gives LOWORD 0x1234 and HIWORD 0x5678.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// Each half is masked to 16 bits before the shift, so MAKELONG(-1, 0) is 0x0000FFFF with no sign
// spill. The result is a LONG, so MAKELONG(1, 0x8000) is 0x80000001, a negative number.
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff)))     \
                                                      << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// A value whose upper 16 bits are zero is treated as an ordinal, not a string pointer. Resource
// names and types are told apart by this test.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// The ordinal is truncated to a WORD first, so MAKEINTRESOURCEA(0x12345) names ordinal 0x2345.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;
// The width of a rectangle is right minus left, and its height is bottom minus top.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

/* ---- kernel32 ---- */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

WINUSERAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WINUSERAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
WINUSERAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINUSERAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WINUSERAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// The tick count is milliseconds modulo 2^32 of the process clock. Subtract two readings as DWORDs
// so the result survives a wrap: 0x00000010 minus 0xFFFFFFF0 gives 0x20, which is 32 ms.
WINUSERAPI DWORD WINAPI GetTickCount(void);
WINUSERAPI void WINAPI Sleep(DWORD dwMilliseconds);
// The counter counts nanoseconds and the frequency always reports 1000000000. Elapsed seconds are
// the difference of two counter readings divided by the frequency.
WINUSERAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
WINUSERAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// A call that succeeds may also set this value. Opening an existing file with OPEN_ALWAYS leaves
// ERROR_ALREADY_EXISTS, for example.
WINUSERAPI DWORD WINAPI GetLastError(void);
WINUSERAPI void WINAPI SetLastError(DWORD dwErrCode);
WINUSERAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

// Failing file calls translate errno into these codes through errorFromErrno, so a caller compares
// against these constants, never against errno values.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L

/* ---- user32: windows and messages ---- */
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// Class registration copies this description; cbClsExtra and cbWndExtra count the extra bytes
// reserved per class and per window.
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_GLOBALCLASS 0x4000

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// WS_MINIMIZEBOX shares its value with WS_GROUP, and WS_MAXIMIZEBOX shares its value with
// WS_TABSTOP. The bit's meaning depends on whether the window is top-level or a child.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_CLIENTEDGE 0x00000200L
// CW_USEDEFAULT is the most negative int, given as X or nWidth to let the system choose.
#define CW_USEDEFAULT ((int)0x80000000)
// HWND_MESSAGE is -3 cast to a window handle, given as the parent to create a message-only window.
#define HWND_MESSAGE ((HWND)(LONG_PTR) - 3)

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_USER 0x0400
#define WM_APP 0x8000

WINUSERAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
WINUSERAPI BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
WINUSERAPI BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName,
                                     LPWNDCLASSA lpWndClass);
WINUSERAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam);
#define CreateWindowA(c, w, s, x, y, cx, cy, p, m, i, l)                                           \
    CreateWindowExA(0, c, w, s, x, y, cx, cy, p, m, i, l)
WINUSERAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINUSERAPI BOOL WINAPI IsWindow(HWND hWnd);
WINUSERAPI LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                          LPARAM lParam);
WINUSERAPI HMENU WINAPI GetMenu(HWND hWnd);
WINUSERAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
WINUSERAPI BOOL WINAPI DrawMenuBar(HWND hWnd);
WINUSERAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
WINUSERAPI LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
WINUSERAPI LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
WINUSERAPI WORD WINAPI GetWindowWord(HWND hWnd, int nIndex);
WINUSERAPI WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord);
// GetMessageA returns 0 when it retrieves WM_QUIT, so a loop on its result ends there.
WINUSERAPI BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WINUSERAPI BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
WINUSERAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);
WINUSERAPI LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
WINUSERAPI void WINAPI PostQuitMessage(int nExitCode);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
// The GWL_ indices are negative so they never collide with byte offsets into a window's extra
// storage, which start at 0. The DWL_ offsets address a dialog window's slots.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

/* ---- user32: menus ---- */
#define MF_INSERT 0x00000000L
// MF_CHANGE, MF_HILITE and MF_END share 0x80, and MF_APPEND and MF_OWNERDRAW share 0x100. Which
// meaning applies depends on the call the flags are passed to.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
// The zero-valued flags are defaults, so a test such as flags & MF_BYCOMMAND is always false.
// Command addressing is recognised only by the absence of MF_BYPOSITION.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_END 0x00000080L

WINUSERAPI HMENU WINAPI CreateMenu(void);
WINUSERAPI HMENU WINAPI CreatePopupMenu(void);
WINUSERAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
WINUSERAPI HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
WINUSERAPI BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCSTR lpNewItem);
WINUSERAPI BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// RemoveMenu detaches an item and leaves its submenu alive, while DeleteMenu also destroys the
// submenu.
WINUSERAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
WINUSERAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
WINUSERAPI int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax,
                                     UINT flags);
WINUSERAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
WINUSERAPI int WINAPI GetMenuItemCount(HMENU hMenu);
WINUSERAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
WINUSERAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

/* ---- user32: resources, cursors, help ---- */
WINUSERAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
WINUSERAPI HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
WINUSERAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
WINUSERAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
WINUSERAPI BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
// The cursor names are ordinals, passed with a NULL instance to LoadCursorA.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
// HELP_INDEX and HELP_CONTENTS are aliases of one value, as are HELP_SETINDEX and
// HELP_SETCONTENTS.
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
#define HELP_SETINDEX 0x0005L
#define HELP_SETCONTENTS 0x0005L
#define HELP_CONTEXTPOPUP 0x0008L
#define HELP_FINDER 0x000bL

// Resource types are ordinals; the lookup compares them against the types stored in a module's
// .res data.
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)

/* ---- gdi32 ---- */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
WINUSERAPI HGDIOBJ WINAPI GetStockObject(int i);
WINUSERAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);

// The face-name buffer includes the terminating NUL, so a face name holds at most 31 characters.
#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
// The new font keeps this description, and deleting the font frees it.
WINUSERAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;
// c is the size in bytes of the buffer pv points to.
WINUSERAPI int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);

/* memory contexts, the objects selected into a context, its mapping mode
   and block transfers between contexts; nothing is drawn headless, and the
   only mapping mode is MM_TEXT (logical units are pixels) */
#define MM_TEXT 1
// SRCCOPY is the raster operation that copies the source pixels unchanged in BitBlt.
#define SRCCOPY (DWORD)0x00CC0020
WINUSERAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
WINUSERAPI BOOL WINAPI DeleteDC(HDC hdc);
WINUSERAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINUSERAPI int WINAPI GetMapMode(HDC hdc);
WINUSERAPI int WINAPI SetMapMode(HDC hdc, int iMode);
WINUSERAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);
WINUSERAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                              DWORD rop);

/* text on a device context; a headless context measures every character of
   the system font as 8 x 16 pixels and records what is drawn */
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
WINUSERAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// c counts characters and the string need not be NUL-terminated. With the headless 8 x 16 metrics,
// measuring "abc" gives cx 24 and cy 16.
WINUSERAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl);
#define TextOut TextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A

#include "winapi_profile.h"
#include "winapi_serial.h"
#include "winapi_dialogs.h"

// The unsuffixed names map only to the ANSI functions, because no wide-character variants are
// declared here.
#define SendMessage SendMessageA
#define DefWindowProc DefWindowProcA
#define RegisterClass RegisterClassA
#define LoadString LoadStringA
#define LoadMenu LoadMenuA
#define LoadCursor LoadCursorA
#define LoadBitmap LoadBitmapA
#define WinHelp WinHelpA
#define GetModuleFileName GetModuleFileNameA
#define LoadLibrary LoadLibraryA
#define InsertMenu InsertMenuA
#define GetMenuString GetMenuStringA
#define UnregisterClass UnregisterClassA
#define CreateWindowEx CreateWindowExA

#endif
