// In-process lines behind COM ports: a write's characters take their time at
// the port's settings, the reader sees a byte once the clock has reached its
// moment, line errors are reported once their byte is queued, and a device
// that goes takes its bytes and its handles with it.
#include <gtest/gtest.h>

#include <windows.h>

#include "winapi_headless.h"

#include <string>
#include <vector>

namespace {

// One write as the far end was told of it: the port, its bytes, the microsecond its first
// character goes on the line, and the baud and bits per character it went with.
struct Write {
    int port;
    std::string bytes;
    unsigned long long start;
    unsigned baud, bits;
};

// What the far end of COM3 has seen: each write in the order it came, the bytes the reader has
// taken out of the port, and the bytes of writes that were refused.
struct FarEnd {
    std::vector<Write> writes;
    std::string read;
    std::string refused;
};

// Hook for a write put on the line; `user` is the FarEnd handed over at attach, and `count`, not a
// terminator, bounds the bytes, so a zero byte in a write is kept.
void Written(void* user, int port, const unsigned char* bytes, unsigned count,
             unsigned long long start, unsigned baud, unsigned bits) {
    static_cast<FarEnd*>(user)->writes.push_back(
        {port, std::string(reinterpret_cast<const char*>(bytes), count), start, baud, bits});
}

// Hook for bytes the reader took out of the port; the tests only compare their content and order,
// so the port number is not kept.
void Read(void* user, int, const unsigned char* bytes, unsigned count) {
    static_cast<FarEnd*>(user)->read.append(reinterpret_cast<const char*>(bytes), count);
}

// Hook for the bytes of a write the line refused, collected apart from the writes that went
// through.
void Refused(void* user, int, const unsigned char* bytes, unsigned count) {
    static_cast<FarEnd*>(user)->refused.append(reinterpret_cast<const char*>(bytes), count);
}

// Each test opens COM3 into `h`; TearDown closes it if it is still set, so a test that closes the
// handle itself must set it back to INVALID_HANDLE_VALUE.
class Line : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manual clock does not start at zero (the ClockHook test shows 1000 ms reads as
        // 1000000 µs), so the tests take `now` from WinapiClockMicroseconds and work relative to
        // it.
        WinapiUseManualClock(5000);
        WinapiLineEnd end = {Written, Read, Refused, &far};
        // COM3 is the only port given a line here; the device test shows that a port without a
        // present line does not open.
        ASSERT_EQ(1, WinapiLineAttach(3, &end));
    }
    // Detaching every line and going back to the real clock leaves no line or manual time behind
    // for the next test.
    void TearDown() override {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        WinapiLineDetachAll();
        WinapiUseRealClock();
    }
    // Share mode 0 and OPEN_EXISTING: an exclusive open of a port that must already be there.
    HANDLE Open() {
        return CreateFileA("COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    // Starts from the port's current DCB so only baud, byte size, parity and stop bits change;
    // ByteSize is always 8, so the bits per character differ only by parity and stop bits.
    void Settings(DWORD baud, BYTE parity, BYTE stop) {
        DCB dcb = {};
        dcb.DCBlength = sizeof dcb;
        ASSERT_TRUE(GetCommState(h, &dcb));
        dcb.BaudRate = baud;
        dcb.ByteSize = 8;
        dcb.Parity = parity;
        dcb.StopBits = stop;
        ASSERT_TRUE(SetCommState(h, &dcb));
    }
    // Bytes the reader can take right now; ClearCommError also clears any error it reports, so the
    // error tests call it directly instead.
    DWORD Queued() {
        COMSTAT st = {};
        DWORD errors = 0;
        EXPECT_TRUE(ClearCommError(h, &errors, &st));
        return st.cbInQue;
    }
    // Takes up to 64 bytes without waiting; an empty string means no byte has reached its moment
    // yet.
    std::string ReadAll() {
        char buf[64];
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
        return std::string(buf, got);
    }
    FarEnd far;
    HANDLE h = INVALID_HANDLE_VALUE;
};

// Bits per character are start bit, 8 data bits, one parity bit if any, and the stop bits: 10 for
// 9600 with no parity and one stop, 12 for 19200 even with two stops, 11 for 1200 odd with one
// stop.
TEST_F(Line, AWriteGoesOnTheLineAtThePortsCharacterOnceTheOneBeforeIsThrough) {
    struct Case {
        DWORD baud;
        BYTE parity, stop;
        unsigned bits;
    };
    for (const Case& c :
         {Case{9600, NOPARITY, ONESTOPBIT, 10}, Case{19200, EVENPARITY, TWOSTOPBITS, 12},
          Case{1200, ODDPARITY, ONESTOPBIT, 11}}) {
        SCOPED_TRACE(c.baud);
        far.writes.clear();
        h = Open();
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        Settings(c.baud, c.parity, c.stop);
        const unsigned long long now = WinapiClockMicroseconds();
        DWORD done = 0;
        // The call returns at once with all four bytes counted, though on the manual clock none of
        // them is through yet.
        ASSERT_TRUE(WriteFile(h, "#01\r", 4, &done, nullptr));
        EXPECT_EQ(4u, done);
        ASSERT_TRUE(WriteFile(h, "$012\r", 5, &done, nullptr));
        ASSERT_EQ(2u, far.writes.size());
        EXPECT_EQ("#01\r", far.writes[0].bytes);
        EXPECT_EQ(now, far.writes[0].start);
        EXPECT_EQ(c.baud, far.writes[0].baud);
        EXPECT_EQ(c.bits, far.writes[0].bits);
        EXPECT_EQ("$012\r", far.writes[1].bytes);
        // The second write starts when the first's four characters are through: at 9600 and 10
        // bits that is 4*10*1000000/9600 = 4166 µs after `now` (integer division), at 19200 and 12
        // bits 2500 µs.
        EXPECT_EQ(now + 4ull * c.bits * 1000000ull / c.baud, far.writes[1].start);
        // Nine characters on the wire, none through yet.
        COMSTAT st = {};
        ASSERT_TRUE(ClearCommError(h, nullptr, &st));
        EXPECT_EQ(9u, st.cbOutQue);
        // Nine characters at 9600 and 10 bits take 9*10*1000000/9600 = 9375 µs; moved that far,
        // the output queue is empty.
        WinapiAdvanceClockMicroseconds(static_cast<DWORD>(9ull * c.bits * 1000000ull / c.baud));
        ASSERT_TRUE(ClearCommError(h, nullptr, &st));
        EXPECT_EQ(0u, st.cbOutQue);
        // Closed and reset here so each case opens afresh and TearDown does not close the handle a
        // second time.
        ASSERT_TRUE(CloseHandle(h));
        h = INVALID_HANDLE_VALUE;
    }
}

// A byte put on the line is readable only from its moment on; before that neither ClearCommError
// nor ReadFile sees it.
TEST_F(Line, TheReaderSeesAByteOnceTheClockHasReachedItsMoment) {
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const unsigned long long now = WinapiClockMicroseconds();
    // Put out of their order: they queue by their moments.
    ASSERT_EQ(1, WinapiLinePut(3, 'b', now + 2000, 0));
    ASSERT_EQ(1, WinapiLinePut(3, 'a', now + 1000, 0));
    ASSERT_EQ(1, WinapiLinePut(3, 'c', now + 2000, 0));
    EXPECT_EQ(0u, Queued());
    EXPECT_EQ("", ReadAll());
    // At 999 µs nothing is in; the next microsecond reaches 'a''s moment exactly, and a byte
    // counts as soon as the clock equals it.
    WinapiAdvanceClockMicroseconds(999);
    EXPECT_EQ(0u, Queued());
    WinapiAdvanceClockMicroseconds(1);
    EXPECT_EQ(1u, Queued());
    EXPECT_EQ("a", ReadAll());
    // One millisecond more passes `now` + 2000 µs and releases 'b' and 'c' together.
    WinapiAdvanceClock(1);
    EXPECT_EQ(2u, Queued());
    EXPECT_EQ("bc", ReadAll());
    // The Read hook was told of every byte ReadFile took, across both reads.
    EXPECT_EQ("abc", far.read);
}

// '7' carries CE_FRAME; the error stays unreported until '7' itself joins the queue at `now` +
// 2000 µs.
TEST_F(Line, ALineErrorIsReportedOnceItsByteIsQueuedAndOnlyOnce) {
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const unsigned long long now = WinapiClockMicroseconds();
    ASSERT_EQ(1, WinapiLinePut(3, '1', now + 1000, 0));
    ASSERT_EQ(1, WinapiLinePut(3, '7', now + 2000, CE_FRAME));
    ASSERT_EQ(1, WinapiLinePut(3, '\r', now + 3000, 0));
    // Starts non-zero so the first check proves ClearCommError writes 0 when no error is due.
    DWORD errors = 1;
    COMSTAT st = {};
    WinapiAdvanceClock(1);
    ASSERT_TRUE(ClearCommError(h, &errors, &st));
    EXPECT_EQ(0u, errors);
    // At 2000 µs '1' and '7' are queued and CE_FRAME is reported; '\r' at 3000 µs is still on the
    // wire, hence two queued.
    WinapiAdvanceClock(1);
    ASSERT_TRUE(ClearCommError(h, &errors, &st));
    EXPECT_EQ(static_cast<DWORD>(CE_FRAME), errors);
    EXPECT_EQ(2u, st.cbInQue);
    // A second call finds no error: each error is reported once.
    ASSERT_TRUE(ClearCommError(h, &errors, &st));
    EXPECT_EQ(0u, errors);
    // The byte is read as it came.
    EXPECT_EQ("17", ReadAll());
}

TEST_F(Line, PurgeDropsWhatIsQueuedAndLeavesWhatIsStillOnTheWire) {
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const unsigned long long now = WinapiClockMicroseconds();
    // 'x' at 500 µs carries a parity error; 'y' at 5000 µs is still on the wire when the purge
    // runs at 1000 µs.
    ASSERT_EQ(1, WinapiLinePut(3, 'x', now + 500, CE_RXPARITY));
    ASSERT_EQ(1, WinapiLinePut(3, 'y', now + 5000, 0));
    WinapiAdvanceClock(1);
    ASSERT_TRUE(PurgeComm(h, PURGE_RXCLEAR));
    DWORD errors = 0;
    COMSTAT st = {};
    ASSERT_TRUE(ClearCommError(h, &errors, &st));
    EXPECT_EQ(0u, st.cbInQue);
    // The byte went, the error it came with is still told.
    EXPECT_EQ(static_cast<DWORD>(CE_RXPARITY), errors);
    // Four more milliseconds reach 5000 µs, and 'y', which the purge did not touch, arrives.
    WinapiAdvanceClock(4);
    EXPECT_EQ("y", ReadAll());
}

TEST_F(Line, ADeviceThatGoesTakesItsBytesAndItsHandleWithIt) {
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const unsigned long long now = WinapiClockMicroseconds();
    ASSERT_EQ(1, WinapiLinePut(3, 'z', now + 1000, 0));
    // With the device marked absent, the byte on its way is dropped and a new put is refused with
    // 0.
    ASSERT_EQ(1, WinapiLineSetPresent(3, 0));
    EXPECT_EQ(0, WinapiLinePut(3, 'w', now + 1000, 0));
    WinapiAdvanceClock(2);
    char buf[8];
    DWORD n = 0;
    SetLastError(0);
    // Every call on the handle opened before fails; ReadFile reports ERROR_GEN_FAILURE.
    EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_GEN_FAILURE), GetLastError());
    EXPECT_FALSE(WriteFile(h, "#01\r", 4, &n, nullptr));
    COMSTAT st = {};
    EXPECT_FALSE(ClearCommError(h, nullptr, &st));
    EXPECT_TRUE(far.writes.empty());
    // Gone, the port does not open; back, a handle of before stays dead.
    ASSERT_TRUE(CloseHandle(h));
    h = Open();
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    // A handle opened while present dies when the device goes, and stays dead after it comes back;
    // only a new open works.
    ASSERT_EQ(1, WinapiLineSetPresent(3, 1));
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ASSERT_EQ(1, WinapiLineSetPresent(3, 0));
    ASSERT_EQ(1, WinapiLineSetPresent(3, 1));
    EXPECT_FALSE(WriteFile(h, "#01\r", 4, &n, nullptr));
    ASSERT_TRUE(CloseHandle(h));
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(0u, Queued()); // the byte on its way went with the device
    EXPECT_TRUE(WriteFile(h, "#01\r", 4, &n, nullptr));
    EXPECT_EQ(1u, far.writes.size());
}

// While writes are set to fail, WriteFile returns FALSE with ERROR_WRITE_FAULT and 0 written, and
// the bytes go to the Refused hook, not to Written; the line count rises only for the good write
// after.
TEST_F(Line, ARefusedWriteReachesNothingAndIsCountedNowhere) {
    h = Open();
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    const unsigned long before = WinapiCommLinesWritten(3);
    ASSERT_EQ(1, WinapiLineFailWrites(3, 1));
    // Starts at 7 so the check proves a failed write sets the count to 0.
    DWORD n = 7;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(h, "#01\r", 4, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_FAULT), GetLastError());
    EXPECT_EQ(0u, n);
    EXPECT_EQ("#01\r", far.refused);
    ASSERT_EQ(1, WinapiLineFailWrites(3, 0));
    EXPECT_TRUE(WriteFile(h, "#01\r", 4, &n, nullptr));
    ASSERT_EQ(1u, far.writes.size());
    EXPECT_EQ(before + 1, WinapiCommLinesWritten(3));
}

// The manual clock starts at 1000 ms, that is 1000000 µs; Sleep(3) moves it to 1003000 and then
// calls the hook, a direct advance of 250 µs calls it too, and once the hook is cleared Sleep(1)
// calls nothing, so two moments are seen.
TEST(ClockHook, SleepOnTheManualClockTellsTheHookWithTheClockMoved) {
    WinapiUseManualClock(1000);
    std::vector<unsigned long long> seen;
    // The hook gets `seen` back through its user pointer and reads the clock, so it records the
    // time after the move.
    WinapiOnClockAdvance(
        [](void* user) {
            static_cast<std::vector<unsigned long long>*>(user)->push_back(
                WinapiClockMicroseconds());
        },
        &seen);
    Sleep(3);
    WinapiAdvanceClockMicroseconds(250);
    WinapiOnClockAdvance(nullptr, nullptr);
    Sleep(1);
    WinapiUseRealClock();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(1003000ull, seen[0]);
    EXPECT_EQ(1003250ull, seen[1]);
}

} // namespace
