// The line's own ceiling for the bench (scripts/bench.sh): a bare client, with
// no host and no plug-in, that does the bench's exchange itself on a serial
// device as fast as the line and the pause between writes let it: "#01N" (N
// the channels 0 to 7 in turn) and its carriage return, then the module's
// whole reply line, then the next request once the reply is in and the pause
// has passed since the last write began, as the plug-in paces its writes.
//   line_ceiling DEVICE BAUD PAUSE_US SECONDS
// Prints "readings N": the replies to the requests written in the first
// SECONDS seconds. Answers 0, 1 when the device fails or a request gets no
// reply within a second, 2 for bad usage.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

const long long kReplyTimeOutUs = 1000000;
const int kChannels = 8;

long long NowUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

speed_t SpeedOf(long baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B0;
    }
}

// Raw, 8 data bits, no parity, one stop bit, at the speed given: the line the
// bench's port table row sets up.
int OpenLine(const char* device, speed_t speed) {
    int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t;
    if (tcgetattr(fd, &t) != 0) {
        close(fd);
        return -1;
    }
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        close(fd);
        return -1;
    }
    tcflush(fd, TCIOFLUSH);
    return fd;
}

// Reads what has come into `line` (at `*length` so far); 1 once a carriage
// return is in (the line ends there), -1 when the device fails or the line
// gets too long.
int ReadReply(int fd, char* line, size_t size, size_t* length) {
    ssize_t n = read(fd, line + *length, size - 1 - *length);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    *length += static_cast<size_t>(n);
    line[*length] = 0;
    char* cr = static_cast<char*>(memchr(line, '\r', *length));
    if (cr == nullptr) return *length + 1 >= size ? -1 : 0;
    *cr = 0;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: line_ceiling DEVICE BAUD PAUSE_US SECONDS\n");
        return 2;
    }
    const speed_t speed = SpeedOf(atol(argv[2]));
    const long long pauseUs = atoll(argv[3]);
    const double seconds = atof(argv[4]);
    if (speed == B0 || pauseUs < 0 || !(seconds > 0.0)) {
        fprintf(stderr, "line_ceiling: bad baud rate, pause or seconds\n");
        return 2;
    }
    int fd = OpenLine(argv[1], speed);
    if (fd < 0) {
        fprintf(stderr, "line_ceiling: cannot open %s: %s\n", argv[1], strerror(errno));
        return 1;
    }

    const long long endUs = static_cast<long long>(seconds * 1e6);
    long long first = -1, lastWrite = -1;
    long readings = 0;
    for (int channel = 0;; channel = (channel + 1) % kChannels) {
        // The pause from the last write: slept while much of it is left,
        // then waited out on the clock, so the write goes out as it ends.
        long long now = NowUs();
        while (lastWrite >= 0 && now - lastWrite < pauseUs) {
            if (pauseUs - (now - lastWrite) > 2000) usleep(1000);
            now = NowUs();
        }
        if (first < 0) first = now;
        if (now - first >= endUs) break;
        char request[8];
        int length = snprintf(request, sizeof request, "#01%d\r", channel);
        lastWrite = now;
        if (write(fd, request, static_cast<size_t>(length)) != length) {
            fprintf(stderr, "line_ceiling: write: %s\n", strerror(errno));
            return 1;
        }
        // The reply, as soon as its carriage return is in.
        char reply[128];
        size_t got = 0;
        int whole = 0;
        while ((whole = ReadReply(fd, reply, sizeof reply, &got)) == 0)
            if (NowUs() - lastWrite > kReplyTimeOutUs) break;
        if (whole != 1 || reply[0] != '>') {
            fprintf(stderr, "line_ceiling: no reply to #01%d within a second\n", channel);
            return 1;
        }
        readings++;
    }
    printf("readings %ld\n", readings);
    close(fd);
    return 0;
}
