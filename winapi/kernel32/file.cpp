// Files through HANDLEs: CreateFileA, ReadFile, WriteFile, CloseHandle; and
// whole files: CopyFileA, DeleteFileA, GetFileAttributesA. A COM port name is handed to
// the serial code; everything else is a file on the host file system, named
// as winapi::hostPath translates it.
#include "handle.h"
#include "internal.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace winapi {

namespace {

// Every live object carries this value, and closing a handle clears it. A handle is accepted only
// when it is in the live list and still holds the value.
const unsigned kObjectMagic = 0x4b4f424a; // "KOBJ"

// A function-local static is constructed on first use, so callers in other files get an
// initialised mutex even during static initialisation.
std::mutex& objectLock() {
    static std::mutex m;
    return m;
}

// This list holds every handle given out and not yet closed. Validation searches it linearly, so
// the cost grows with the number of open handles.
std::vector<KernelObject*>& liveObjects() {
    static std::vector<KernelObject*> v;
    return v;
}

// ENOENT for a file whose folder is missing is "path not found" on Windows.
DWORD notFoundError(const std::string& path) {
    // For "/a/b/c.txt" with /a/b missing, the result is ERROR_PATH_NOT_FOUND; with /a/b present,
    // it is ERROR_FILE_NOT_FOUND. "c.txt" and "/c.txt" give ERROR_FILE_NOT_FOUND without any stat.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
    struct stat st;
    std::string dir = path.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

// The last error of a failed stat or open of `path`.
void setErrorOf(int err, const std::string& path) {
    // Only ENOENT gets the folder check; every other errno goes through errorFromErrno unchanged.
    setLastError(err == ENOENT ? notFoundError(path) : errorFromErrno(err));
}

HANDLE openFile(const char* name, DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    bool rd = (access & GENERIC_READ) != 0, wr = (access & GENERIC_WRITE) != 0;
    // Access with neither GENERIC_READ nor GENERIC_WRITE still opens the file read-only.
    flags |= (rd && wr) ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // O_TRUNC is added only with write access. For a read-only CREATE_ALWAYS, emptying the file is
    // left to the step after open.
    case CREATE_ALWAYS: flags |= O_CREAT | (wr ? O_TRUNC : 0); break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    // TRUNCATE_EXISTING needs write access and is refused before the path is even translated.
    case TRUNCATE_EXISTING:
        if (!wr) {
            setLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    // An unknown disposition, including 0, fails with ERROR_INVALID_PARAMETER.
    default: setLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }

    std::string path = hostPath(name);
    // An empty host path means the name could not be translated; it is reported as a missing path.
    if (path.empty()) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // The stat runs before open, so existed reflects the state before O_CREAT could make the file.
    bool existed = stat(path.c_str(), &st) == 0;
    bool changes = wr || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // The read-only test reads the mode bits, so the refusal does not depend on whether this
    // process's own rights would let open succeed.
    if (existed && (S_ISDIR(st.st_mode) ||                      // a folder is no file to open
                    (changes && hasReadOnlyAttribute(path)))) { // nor to write when read-only
        setLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // For a newly created file, the 0666 mode is reduced by the process umask.
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        setErrorOf(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_ALWAYS on a file that exists without write access still empties it.
    if (disposition == CREATE_ALWAYS && existed && !wr) {
        if (ftruncate(fd, 0) != 0) {
            int err = errno;
            close(fd);
            setLastError(errorFromErrno(err));
            return INVALID_HANDLE_VALUE;
        }
    }
    // If the object cannot be allocated, the descriptor is closed here and ERROR_NOT_ENOUGH_MEMORY
    // is left as the last error.
    HANDLE h = newKernelObject(OBJECT_FILE, fd, 0);
    if (h == INVALID_HANDLE_VALUE) {
        close(fd);
        return h;
    }
    // CREATE_ALWAYS and OPEN_ALWAYS tell whether the file was there before.
    bool tells = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // Success also sets the last error. OPEN_ALWAYS on an existing file leaves
    // ERROR_ALREADY_EXISTS, and a fresh file leaves ERROR_SUCCESS.
    setLastError(tells && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// This copies in 16 KiB chunks, retrying on EINTR and looping over short writes, and returns true
// at end of input. A write that returns 0 becomes ERROR_WRITE_FAULT so the loop cannot spin
// forever.
bool copyBytes(int in, int out) {
    char buf[16384];
    for (;;) {
        ssize_t r = read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            setLastError(errorFromErrno(errno));
            return false;
        }
        if (r == 0) return true;
        ssize_t done = 0;
        while (done < r) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(r - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                setLastError(w < 0 ? errorFromErrno(errno) : ERROR_WRITE_FAULT);
                return false;
            }
            done += w;
        }
    }
}

} // namespace

// A file is read-only only when no write bit is set for owner, group or others: mode 0444 counts,
// 0644 does not. A folder never counts.
bool hasReadOnlyAttribute(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Any errno not listed here becomes ERROR_GEN_FAILURE. ENOENT maps without the folder check that
// setErrorOf adds.
DWORD errorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
    case ENXIO:
    case ENODEV: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

// The object is registered under the lock, so other threads find it as soon as it is returned. On
// failure, the caller still owns fd and must close it.
HANDLE newKernelObject(int kind, int fd, int port) {
    KernelObject* obj = new (std::nothrow) KernelObject;
    if (!obj) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    obj->magic = kObjectMagic;
    obj->kind = kind;
    obj->fd = fd;
    obj->port = port;
    std::lock_guard<std::mutex> lock(objectLock());
    liveObjects().push_back(obj);
    return obj;
}

// List membership is checked before magic is read, so a pointer that was never handed out, or was
// already closed, is not dereferenced. kind 0 accepts any kind. A failure returns 0, not
// INVALID_HANDLE_VALUE, and sets ERROR_INVALID_HANDLE.
KernelObject* kernelObject(HANDLE h, int kind) {
    if (h != NULL && h != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> lock(objectLock());
        std::vector<KernelObject*>& live = liveObjects();
        KernelObject* obj = static_cast<KernelObject*>(h);
        if (std::find(live.begin(), live.end(), obj) != live.end() && obj->magic == kObjectMagic &&
            (kind == 0 || obj->kind == kind))
            return obj;
    }
    setLastError(ERROR_INVALID_HANDLE);
    return 0;
}

} // namespace winapi

using namespace winapi;

WINUSERAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile) {
    (void)dwShareMode;
    (void)lpSecurityAttributes;
    (void)dwFlagsAndAttributes;
    (void)hTemplateFile;
    // A NULL name gives ERROR_INVALID_PARAMETER and an empty one gives ERROR_PATH_NOT_FOUND.
    if (!lpFileName || !*lpFileName) {
        setLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Port names are tested first, so any name commPortNumber recognises never reaches the
    // device-prefix test below.
    int port = commPortNumber(lpFileName);
    if (port > 0) {
        // Communication devices exist or not: only OPEN_EXISTING opens them.
        if (dwCreationDisposition != OPEN_EXISTING) {
            setLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        return openCommPort(port);
    }
    if (strncmp(lpFileName, "\\\\.\\", 4) == 0) { // no other devices here
        setLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return openFile(lpFileName, dwDesiredAccess, dwCreationDisposition);
}

WINUSERAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    (void)lpOverlapped;
    // The count is zeroed first, so it reads 0 even when the handle is rejected.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    KernelObject* obj = kernelObject(hFile, 0);
    if (!obj) return FALSE;
    // A NULL buffer is accepted only when nothing is to be read.
    if (!lpBuffer && nNumberOfBytesToRead) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD got = 0;
    BOOL ok;
    if (obj->kind == OBJECT_COMM) {
        ok = readComm(obj, lpBuffer, nNumberOfBytesToRead, &got);
    } else {
        ok = TRUE;
        char* p = static_cast<char*>(lpBuffer);
        // Reads repeat until the request is filled or end of file. Asking for 100 bytes with 30
        // left returns TRUE with 30, and the next call returns TRUE with 0.
        while (got < nNumberOfBytesToRead) {
            ssize_t r = read(obj->fd, p + got, nNumberOfBytesToRead - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                setLastError(errorFromErrno(errno));
                ok = FALSE;
                break;
            }
            if (r == 0) break; // end of file: success with what was read
            got += static_cast<DWORD>(r);
        }
    }
    // On failure, the count still reports the bytes read before the error.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = got;
    return ok;
}

WINUSERAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    (void)lpOverlapped;
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    KernelObject* obj = kernelObject(hFile, 0);
    if (!obj) return FALSE;
    // A NULL buffer is accepted only when nothing is to be written.
    if (!lpBuffer && nNumberOfBytesToWrite) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    BOOL ok;
    if (obj->kind == OBJECT_COMM) {
        ok = writeComm(obj, lpBuffer, nNumberOfBytesToWrite, &done);
    } else {
        ok = TRUE;
        const char* p = static_cast<const char*>(lpBuffer);
        // Writes repeat over short writes until every byte is written. A write that returns 0 is
        // reported as ERROR_WRITE_FAULT rather than retried.
        while (done < nNumberOfBytesToWrite) {
            ssize_t r = write(obj->fd, p + done, nNumberOfBytesToWrite - done);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                setLastError(r < 0 ? errorFromErrno(errno) : ERROR_WRITE_FAULT);
                ok = FALSE;
                break;
            }
            done += static_cast<DWORD>(r);
        }
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return ok;
}

// The object leaves the live list under the lock before anything is closed. A second CloseHandle
// on the same handle, or a concurrent use of it, fails with ERROR_INVALID_HANDLE instead of
// freeing the object twice.
WINUSERAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
    KernelObject* obj;
    {
        std::lock_guard<std::mutex> lock(objectLock());
        std::vector<KernelObject*>& live = liveObjects();
        auto it = std::find(live.begin(), live.end(), static_cast<KernelObject*>(hObject));
        if (hObject == NULL || hObject == INVALID_HANDLE_VALUE || it == live.end()) {
            setLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        obj = *it;
        live.erase(it);
    }
    // The serial code's cleanup runs while the object is still intact, before its descriptor is
    // closed.
    if (obj->kind == OBJECT_COMM) closeCommPort(obj);
    // A port on an in-process line has no descriptor.
    int r = obj->fd >= 0 ? close(obj->fd) : 0;
    int err = errno;
    obj->magic = 0;
    delete obj;
    // EINTR from close counts as success, because on Linux the descriptor is released anyway.
    if (r != 0 && err != EINTR) {
        setLastError(errorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

// A whole file to another name: the bytes, the permission bits (and with them
// the read-only attribute) and the time of the last write. An existing target
// is overwritten unless bFailIfExists; a read-only one or the source itself
// is not. A copy that fails half-way is removed.
WINUSERAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                 BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = hostPath(lpExistingFileName), to = hostPath(lpNewFileName);
    if (from.empty() || to.empty()) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat src, dst;
    if (stat(from.c_str(), &src) != 0) {
        setErrorOf(errno, from);
        return FALSE;
    }
    if (S_ISDIR(src.st_mode)) {
        setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // All checks on an existing target happen before anything is opened, so a refused copy leaves
    // the target untouched.
    if (stat(to.c_str(), &dst) == 0) {
        if (bFailIfExists) {
            setLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode) || hasReadOnlyAttribute(to)) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // The same device and inode mean both names refer to one file. Opening it with O_TRUNC
        // would empty the source before it could be read.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) { // open for reading
            setLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setErrorOf(errno, from);
        return FALSE;
    }
    // With bFailIfExists, O_EXCL closes the gap after the stat: a target created in between makes
    // open fail, and the failure becomes ERROR_FILE_EXISTS. The 0600 mode lets the bytes be
    // written before fchmod gives the target the source's bits.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0);
    int out = open(to.c_str(), flags, 0600);
    if (out < 0) {
        setErrorOf(errno, to);
        close(in);
        return FALSE;
    }
    bool ok = copyBytes(in, out);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (ok && fchmod(out, src.st_mode & 07777) != 0) {
        setLastError(errorFromErrno(errno));
        ok = false;
    }
    // Access and write times are both copied. A failure of futimens is not reported.
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    if (ok) futimens(out, times);
    close(in);
    // A close error is recorded only if every earlier step succeeded, so the first error is the
    // one reported.
    if (close(out) != 0 && ok) {
        setLastError(errorFromErrno(errno));
        ok = false;
    }
    // A failed copy unlinks the target, even one that existed before and was already truncated.
    if (!ok) {
        unlink(to.c_str());
        return FALSE;
    }
    return TRUE;
}

// Removes a file; a folder or a read-only file is refused with
// ERROR_ACCESS_DENIED, a missing one with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND when its folder is missing too).
WINUSERAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = hostPath(lpFileName);
    if (path.empty()) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        setErrorOf(errno, path);
        return FALSE;
    }
    // This check is needed because unlink on Linux depends on write permission to the folder, not
    // to the file, so a read-only file would otherwise be removed.
    if (S_ISDIR(st.st_mode) || hasReadOnlyAttribute(path)) {
        setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        setErrorOf(errno, path);
        return FALSE;
    }
    return TRUE;
}

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY for a file
// nobody may write, FILE_ATTRIBUTE_NORMAL for any other file.
WINUSERAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    if (!lpFileName) {
        setLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = hostPath(lpFileName);
    struct stat st;
    // stat follows symbolic links, so a link reports the attributes of what it points to.
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        if (path.empty())
            setLastError(ERROR_PATH_NOT_FOUND);
        else
            setErrorOf(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return hasReadOnlyAttribute(path) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}
