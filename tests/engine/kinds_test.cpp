// The request kinds of the scan list: the command each kind sends in each
// family, the first reply character it expects, what its parser stores, and
// the short and malformed replies it refuses; and the list itself.
#include "engine_fixture.h"

#include "serial/replies.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using enginetest::EngineTest;
using enginetest::SelectFamily;

union Cell {
    float f;
    BYTE b[4];
    WORD w;
    short s;
    DWORD d;
};

// Every request kind once (and once more for each family that sends it
// otherwise): the command it sends, the first reply character it expects,
// and its cell: how many bytes of it the kind reads for its command or
// writes with its reply, and what a reply stores there.
struct KindCase {
    int* family;
    int kind;
    int address;
    int param;
    double value; // output cells: the float, or the cell's bytes as a number
    const char* request;
    char expected;
    int cellBytes;     // the cell: 4 float, 1 byte, 2 bytes or 16 bits, 3 bytes, 32 bits
    bool isFloat;      // the cell holds a float
    const char* reply; // a good reply
    double stored;     // input kinds: what the reply leaves in the cell
};

class Kinds : public EngineTest {};

TEST_F(Kinds, EveryKindSendsItsCommandExpectsItsReplyAndUsesItsCell) {
    const KindCase cases[] = {
        {&FAMILY_TELV, SCAN_AI_READ, 0x1A, 3, 0, "#1A3", '>', 4, true, ">+025.30", 25.3},
        {&FAMILY_TELV, SCAN_AI_READ, 0x1A, -1, 0, "#1A", '>', 4, true, ">-01,500", -1.5},
        {&FAMILY_TELV, SCAN_AO_WRITE, 2, 1, 5.0, "#02105.000", '>', 4, true, ">", 0},
        {&FAMILY_XX03, SCAN_AO_WRITE, 2, 1, 5.0, "#021+05.000", '>', 4, true, ">", 0},
        {&FAMILY_ND, SCAN_AO_WRITE, 2, 1, 5.0, "#02B+05.000", '>', 4, true, ">", 0},
        {&FAMILY_TELV, SCAN_AO_WRITE, 2, -1, 5.0, "#0205.000", '>', 4, true, ">", 0},
        {&FAMILY_TELV, SCAN_DI_READ, 1, -1, 0, "$016", '!', 1, false, "!00C300", 0xC3},
        {&FAMILY_TELV, SCAN_DO_WRITE, 1, -1, 0xA5, "#0100A5", '>', 1, false, ">", 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, 1, -1, 0, "$016", '!', 1, false, "!5A0000", 0x5A},
        {&FAMILY_TELV, SCAN_DI16_READ, 1, -1, 0, "$016", '!', 2, false, "!123400", 0x1234},
        // Cell byte 0 from reply position 6, byte 1 from position 4.
        {&FAMILY_TELV, SCAN_DIO_READ, 1, -1, 0, "@01DI", '!', 2, false, "!010C305", 0xC305},
        {&FAMILY_TELV, SCAN_EVENT_READ, 1, -1, 0, "@01RE", '!', 2, false, "!0100123", 123},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, 1, 1, 0, "#011D", '>', 4, true, ">0000000026", 26},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, 1, 1, 0, "#011", '>', 4, true, ">0000001A", 26},
        {&FAMILY_TELV, SCAN_DI_READ_6080, 1, -1, 0, "@01DI", '!', 1, false, "!0107700", 0x77},
        {&FAMILY_TELV, SCAN_DO_WRITE_6056, 1, -1, 0x1234, "#01T1234", '>', 2, false, ">", 0},
        {&FAMILY_TELV, SCAN_DIO_READ_6058, 1, -1, 0, "$016", '!', 4, false, "!0101020304",
         0x04030201},
        // Cell bytes 0, 1 and 2 in this order.
        {&FAMILY_TELV, SCAN_DO_WRITE_6058, 1, -1, 0x332211, "#01T112233", '>', 3, false, ">", 0},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, 1, -1, 0, "$01I", '!', 1, false, "!01A", 10},
        {&FAMILY_TELV, SCAN_EXCITATION_WRITE_6016, 1, -1, 2.5, "$017+02.500", '!', 4, true, "!01",
         0},
        {&FAMILY_TELV, SCAN_DO1_WRITE_6016, 1, -1, 6, "@01DO12", '!', 1, false, "!01", 0},
        {&FAMILY_TELV, SCAN_DO0_WRITE, 1, -1, 7, "@01DO03", '!', 1, false, "!01", 0},
        // The sixteen bits of the count, whatever its sign in the cell.
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, 1, -1, 0, "@01RE", '!', 2, false, "!0165529", 0xFFF9},
        {&FAMILY_XX01, SCAN_AO_WRITE_6024, 1, 2, -1.0, "#01C2-01.000", '!', 4, true, "!01", 0},
        {&FAMILY_TELV, SCAN_AO_WRITE_6024, 1, 2, -1.0, "#012-01.000", '>', 4, true, ">", 0},
        // The 16-bit cell is sent whole, not reduced to a digit.
        {&FAMILY_TELV, SCAN_DO1_WRITE16, 1, -1, 0x1A7, "@01DO11A7", '!', 2, false, "!01", 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, 1, -1, 0, "@01RE", '!', 2, false, "!0100007", 7},
        {&FAMILY_TELV, SCAN_DI16_READ_6041I, 1, -1, 0, "$016", '!', 2, false, "!ABCD00", 0xABCD},
        {&FAMILY_TELV, SCAN_DO16_WRITE_6042O, 1, -1, 0xBEEF, "@01BEEF", '>', 2, false, ">", 0},
        {&FAMILY_TELV, SCAN_DO16_WRITE, 1, -1, 0x0102, "@010102", '>', 2, false, ">", 0},
        {&FAMILY_TELV, SCAN_DO4_WRITE_6063, 1, -1, 9, "@019", '>', 1, false, ">", 0},
        {&FAMILY_TELV, SCAN_DI_READ_6005I, 1, -1, 0, "@01DI", '!', 1, false, "!0133", 0x33},
    };
    std::set<int> kinds;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " " + c.request);
        kinds.insert(c.kind);
        SelectFamily(c.family);
        const bool output = strcmp(c.reply, ">") == 0 || strcmp(c.reply, "!01") == 0;
        // The bytes after the kind's cell hold a pattern that neither the
        // command may show nor the reply may overwrite.
        for (BYTE beyond : {BYTE{0x00}, BYTE{0xFF}}) {
            Cell cell;
            memset(&cell, beyond, sizeof cell);
            Cell want;
            if (c.isFloat) {
                want.f = static_cast<float>(output ? c.value : c.stored);
            } else {
                want.d = static_cast<DWORD>(output ? c.value : c.stored);
            }
            if (output) memcpy(&cell, &want, static_cast<size_t>(c.cellBytes));
            ScanEntry e = {c.kind, 1, c.address, c.param, 0, &cell};
            char request[SCAN_REQUEST_SIZE];
            ASSERT_EQ(1, ScanFormatRequest(&e, request, sizeof request));
            EXPECT_STREQ(c.request, request);
            EXPECT_EQ(c.expected, ScanExpectedReply(c.kind));
            EXPECT_EQ(1, ScanParseReply(&e, c.reply)) << c.reply;
            if (c.kind == SCAN_DO0_WRITE || c.kind == SCAN_DO1_WRITE_6016) want.b[0] &= 3;
            EXPECT_EQ(0, memcmp(&cell, &want, static_cast<size_t>(c.cellBytes)))
                << (output ? "the command leaves its cell" : "the reply is stored in the cell");
            for (size_t i = static_cast<size_t>(c.cellBytes); i < sizeof cell; i++)
                EXPECT_EQ(beyond, cell.b[i]) << "byte " << i << " is not the kind's";
        }
    }
    EXPECT_EQ(26u, kinds.size()) << "every kind is in the table";
}

TEST_F(Kinds, TheTwoLineWritesKeepOnlyTheTwoLowBitsInTheirCell) {
    BYTE cell = 7;
    ScanEntry e = {SCAN_DO0_WRITE, 1, 1, -1, 0, &cell};
    char request[SCAN_REQUEST_SIZE];
    ASSERT_EQ(1, ScanFormatRequest(&e, request, sizeof request));
    EXPECT_STREQ("@01DO03", request);
    EXPECT_EQ(3, cell);
}

struct ParseCase {
    int* family;
    int kind;
    const char* reply;
    int accepted;
    DWORD bits;     // integer cells: the cell's low bytes
    float value;    // float cells
    int param = -1; // the entry's channel: a read of one channel, or of the whole module
};

TEST_F(Kinds, RepliesAreParsedIntoTheCellOrRefusedWhenShortOrMalformedOrForeign) {
    const ParseCase cases[] = {
        // Readings in engineering units: a sign and six characters, digits
        // with one decimal point at most, wherever the range puts it. A read
        // of one channel takes exactly one; a read of the whole module takes
        // the first of them.
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30", 1, 0, 25.3f},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30", 1, 0, 25.3f, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">-01,500", 1, 0, -1.5f},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30+026.40-001.00", 1, 0, 25.3f},
        // A thermocouple or RTD input above its range (an open sensor among
        // them) or below it: a sign and four digits, alone or among the
        // readings of every channel. No other four-digit reading is one: it
        // is what a cut reading leaves.
        {&FAMILY_TELV, SCAN_AI_READ, ">+9999", 1, 0, 9999.0f, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">-0000", 1, 0, -0.0f, 2},
        {&FAMILY_TELV, SCAN_AI_READ, ">+9999", 1, 0, 9999.0f},
        {&FAMILY_TELV, SCAN_AI_READ, ">-0000+025.30+9999", 1, 0, -0.0f},
        {&FAMILY_TELV, SCAN_AI_READ, ">+9999-0000", 1, 0, 9999.0f},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1370", 0, 0, 0, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1370", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">-9999", 0, 0, 0, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+999", 0, 0, 0, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+99999", 0, 0, 0, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+9999-0000", 0, 0, 0, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+9999+02", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30+026.40-001.00", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+011.40+099.99", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30 ", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30 ", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+025.30+026.4", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+011", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+011", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+0011.40", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">-1,5", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">ERR", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+12abcd", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1.2.34", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1234-5", 0, 0, 0},
        {&FAMILY_TELV, SCAN_AI_READ, "> 025.30", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">0025.30", 0, 0, 0, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+2.5e01", 0, 0, 0, 3},
        // The ranges of the universal module: every one has the width of
        // seven, the point where the range puts it. A reading cut to another
        // width ("+002.45" cut), or the four hexadecimal digits of another
        // data format, is no reading.
        {&FAMILY_TELV, SCAN_AI_READ, ">+15.000", 1, 0, 15.0f, 0},
        {&FAMILY_TELV, SCAN_AI_READ, ">-500.00", 1, 0, -500.0f, 1},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1.0000", 1, 0, 1.0f, 2},
        {&FAMILY_TELV, SCAN_AI_READ, ">-20.000", 1, 0, -20.0f, 3},
        {&FAMILY_TELV, SCAN_AI_READ, ">+1372.0", 1, 0, 1372.0f, 4},
        {&FAMILY_TELV, SCAN_AI_READ, ">+002.45", 1, 0, 2.45f, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">+999999", 1, 0, 999999.0f, 6},
        {&FAMILY_TELV, SCAN_AI_READ, ">+002", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">+00", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">+02.45", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">+002.450", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">0A3C", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">1234", 0, 0, 0, 5},
        {&FAMILY_TELV, SCAN_AI_READ, ">1e3", 0, 0, 0, 5},
        // "$AA6" of the eight- and sixteen-line modules: two pairs, with or
        // without 00 behind them. The data characters 0F00 are lines 0 to 3
        // of an isolated module's inputs and no input of a module whose
        // outputs come first; 2001 is line 0 of the byte image.
        {&FAMILY_TELV, SCAN_DI_READ, "!00C300", 1, 0xC3, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027A00", 1, 0x7A, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027A", 1, 0x7A, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!0F00", 1, 0x00, 0},
        {&FAMILY_XX03, SCAN_DI_READ, "!2001", 1, 0x01, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!m027A00", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!0s27A00", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!m027A", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027a00", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027a", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027A0", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027A01", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!027A0000", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!00C", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ, "!00G100", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!5A0000", 1, 0x5A, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!5A00", 1, 0x5A, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!0F00", 1, 0x0F, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!5A0", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!5A000", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6052, "!5", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI16_READ, "!123400", 1, 0x1234, 0},
        // (The sixteen lines alone, without the two zeros behind them.)
        {&FAMILY_TELV, SCAN_DI16_READ, "!1234", 1, 0x1234, 0},
        {&FAMILY_TELV, SCAN_DI16_READ, "!12340", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI16_READ, "!123", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI16_READ_6041I, "!ABCD00", 1, 0xABCD, 0},
        {&FAMILY_TELV, SCAN_DIO_READ, "!010C305", 1, 0xC305, 0},
        {&FAMILY_TELV, SCAN_DIO_READ, "!012C305", 1, 0xC305, 0},
        {&FAMILY_TELV, SCAN_DIO_READ, "!010C30", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DIO_READ, "!01xC305", 0, 0, 0},
        // The event count: always five digits. A count with a digit lost,
        // at its end ("!010123" of 01234) or from its middle ("!010134"), is
        // no count; nor is one with a sign.
        {&FAMILY_TELV, SCAN_EVENT_READ, "!0101234", 1, 1234, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!0165535", 1, 0xFFFF, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, "!0100000", 1, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!010123", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!010134", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!01123", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, "!01-7", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, "!01-0007", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!01", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!01-", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!010012x", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!01 0012", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!01012345", 0, 0, 0},
        // Five digits a module never sends: above 65535.
        {&FAMILY_TELV, SCAN_EVENT_READ, "!0181234", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!0165536", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, "!0199999", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!0165536", 0, 0, 0},
        // The counter: eight hexadecimal digits; in the default family a
        // decimal count of ten, its leading zeros among them.
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">0000001A", 1, 0, 26.0f},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">00000003", 1, 0, 3.0f},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">00000", 0, 0, 0},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">0", 0, 0, 0},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">000000003", 0, 0, 0},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">0000001a", 0, 0, 0},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">", 0, 0, 0},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, ">00X0001A", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">0000000026", 1, 0, 26.0f},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">0000065535", 1, 0, 65535.0f},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">4294967295", 1, 0, 4294967295.0f},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">000006553", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">000005535", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">00000026", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">0000026", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">0000001A", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">42949672950", 0, 0, 0},
        // Ten digits above 32 bits: no count a module holds.
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">4294967296", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">9999999999", 0, 0, 0},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, ">26Hz", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6080, "!0107700", 1, 0x77, 0},
        // (With the alarms on, their status before the outputs.)
        {&FAMILY_TELV, SCAN_DI_READ_6080, "!0130200", 1, 0x02, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6080, "!01077", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6080, "!0107", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DIO_READ_6058, "!0101020304", 1, 0x04030201, 0},
        {&FAMILY_TELV, SCAN_DIO_READ_6058, "!01010203", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, "!01A", 1, 10, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, "!01", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, "!01a", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6005I, "!0133", 1, 0x33, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6005I, "!013", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DO_WRITE, ">", 1, 0, 0},
        {&FAMILY_TELV, SCAN_DO_WRITE, ">0", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DO_WRITE, "", 0, 0, 0},
        {&FAMILY_XX01, SCAN_AO_WRITE_6024, "!01", 1, 0, 0},
        {&FAMILY_XX01, SCAN_AO_WRITE_6024, "!01 ", 0, 0, 0},
        // A reply that names its module must name the one asked (1).
        {&FAMILY_TELV, SCAN_DIO_READ, "!020C305", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ, "!0200123", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, "!0a00007", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, "!1100012", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6080, "!0207700", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6005I, "!0233", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, "!02A", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EXCITATION_WRITE_6016, "!02", 0, 0, 0},
        {&FAMILY_TELV, SCAN_EXCITATION_WRITE_6016, "!", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DO1_WRITE_6016, "!02", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DO0_WRITE, "!02", 0, 0, 0},
        {&FAMILY_TELV, SCAN_DO0_WRITE, "!01", 1, 0, 0},
        {&FAMILY_XX01, SCAN_AO_WRITE_6024, "!02", 0, 0, 0},
        // "$AA6" of the digital modules is answered with data alone:
        // nothing there names the module.
        {&FAMILY_TELV, SCAN_DI16_READ, "!023400", 1, 0x0234, 0},
        // Nor is the 28-line module's: its port flags stand where others
        // have the address.
        {&FAMILY_TELV, SCAN_DIO_READ_6058, "!0001020304", 1, 0x04030201, 0},
        {&FAMILY_TELV, SCAN_DIO_READ_6058, "!0C11223344", 1, 0x44332211, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " to the entry of channel " + std::to_string(c.param));
        SelectFamily(c.family);
        Cell cell;
        memset(&cell, 0, sizeof cell);
        ScanEntry e = {c.kind, 1, 1, c.param, 0, &cell};
        EXPECT_EQ(c.accepted, ScanReplyFits(&e, c.reply));
        EXPECT_EQ(c.accepted, ScanParseReply(&e, c.reply));
        bool isFloat = c.kind == SCAN_AI_READ || c.kind == SCAN_COUNTER_READ_6080;
        if (!c.accepted) {
            EXPECT_EQ(0u, cell.d) << "a refused reply leaves the cell";
        } else if (isFloat) {
            EXPECT_FLOAT_EQ(c.value, cell.f);
        } else if (c.kind == SCAN_DIO_READ) {
            EXPECT_EQ(c.bits & 0xFF, cell.b[0]);
            EXPECT_EQ(c.bits >> 8, cell.b[1]);
        } else {
            EXPECT_EQ(c.bits, cell.d);
        }
    }
}

// 1 when `reply` is a reply of `kind` to a request to the module at
// `address` that named `channel` (-1: none): through the request engine's
// check for a periodic request, through the form alone for one a start
// reads.
int Fits(int kind, int address, int channel, const std::string& reply) {
    if (kind >= REPLY_CONFIGURATION)
        return ReplyHasForm(reply.c_str(), ReplyForm(kind, 0), address, channel);
    ScanEntry e = {kind, 1, address, channel, 0, nullptr};
    return ScanReplyFits(&e, reply.c_str());
}

// A good reply of every kind, as its module sends it, and every change of
// it: each cut, each character dropped, one character of each class put in
// at each place, each
// upper-case hexadecimal letter in lower case, the reply doubled, a long
// tail, nothing, noise, another module's address where the reply names one,
// and another channel where it names the channel asked. Every change is
// refused and leaves the cell as it was. The read of every channel, whose
// width is the module's count of channels, and a digital image, which has a
// shorter form without the two zeros behind it, have cuts that are replies
// of their own: those lengths are named. Every other field comes at its
// width, so no cut of a good reply is one.
struct GoodReply {
    int* family;
    int kind;
    int param;
    const char* reply;
    std::vector<size_t> alsoReplies; // lengths at which a cut is a reply of its own
};

TEST_F(Kinds, EveryChangeOfAGoodReplyIsRefused) {
    const int address = 0x1A;
    const GoodReply replies[] = {
        {&FAMILY_TELV, SCAN_AI_READ, 3, ">+025.30", {}},
        {&FAMILY_TELV, SCAN_AI_READ, 5, ">+002.45", {}},
        {&FAMILY_TELV, SCAN_AI_READ, 0, ">-1372.0", {}},
        {&FAMILY_TELV, SCAN_AI_READ, -1, ">+025.30-001,50", {8}},
        {&FAMILY_TELV, SCAN_AI_READ, 1, ">+9999", {}},
        {&FAMILY_TELV, SCAN_AI_READ, -1, ">+9999-0000+025.30", {6, 11}},
        {&FAMILY_TELV, SCAN_AO_WRITE, 1, ">", {}},
        {&FAMILY_TELV, SCAN_DI_READ, -1, "!0AC300", {5}},
        {&FAMILY_TELV, SCAN_DI_READ, -1, "!0AC3", {}},
        {&FAMILY_TELV, SCAN_DO_WRITE, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DI_READ_6052, -1, "!5A0000", {5}},
        {&FAMILY_TELV, SCAN_DI_READ_6052, -1, "!5A00", {}},
        {&FAMILY_TELV, SCAN_DI16_READ, -1, "!8E0100", {5}},
        {&FAMILY_TELV, SCAN_DIO_READ, -1, "!1A2C305", {}},
        {&FAMILY_TELV, SCAN_EVENT_READ, -1, "!1A32768", {}},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, 1, ">0000003B", {}},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, 1, ">4294967295", {}},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, 1, ">0000065535", {}},
        {&FAMILY_TELV, SCAN_DI_READ_6080, -1, "!1A00300", {}},
        {&FAMILY_TELV, SCAN_DI_READ_6080, -1, "!1A30300", {}},
        {&FAMILY_TELV, SCAN_DO_WRITE_6056, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DIO_READ_6058, -1, "!0C0F10E0FF", {}},
        {&FAMILY_TELV, SCAN_DO_WRITE_6058, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DI_READ_6024DI, -1, "!1AD", {}},
        {&FAMILY_TELV, SCAN_EXCITATION_WRITE_6016, -1, "!1A", {}},
        {&FAMILY_TELV, SCAN_DO1_WRITE_6016, -1, "!1A", {}},
        {&FAMILY_TELV, SCAN_DO0_WRITE, -1, "!1A", {}},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, -1, "!1A00007", {}},
        {&FAMILY_XX01, SCAN_AO_WRITE_6024, 2, "!1A", {}},
        {&FAMILY_TELV, SCAN_AO_WRITE_6024, 2, ">", {}},
        {&FAMILY_TELV, SCAN_DO1_WRITE16, -1, "!1A", {}},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, -1, "!1A12345", {}},
        {&FAMILY_TELV, SCAN_DI16_READ_6041I, -1, "!3FFF00", {5}},
        {&FAMILY_TELV, SCAN_DI16_READ, -1, "!8E01", {}},
        {&FAMILY_TELV, SCAN_DO16_WRITE_6042O, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DO16_WRITE, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DO4_WRITE_6063, -1, ">", {}},
        {&FAMILY_TELV, SCAN_DI_READ_6005I, -1, "!1AB2", {}},
        // What the starts read.
        {&FAMILY_TELV, REPLY_CONFIGURATION, -1, "!1A0E0640", {}},
        {&FAMILY_TELV, REPLY_CHANNEL_TYPE, 7, "!1AC7R0F", {}},
        {&FAMILY_TELV, REPLY_CHANNEL_TYPE, 0xC, "!1ACCR0F", {}},
        {&FAMILY_TELV, REPLY_CHANNEL_ENABLE, -1, "!1AFF", {}},
        {&FAMILY_TELV, REPLY_OUTPUT_TYPE, -1, "!1A2E", {}},
        {&FAMILY_TELV, REPLY_COUNTER_SETTING, -1, "!1A2", {}},
        {&FAMILY_TELV, REPLY_COUNTER_FILTER, -1, "!1A1", {}},
        {&FAMILY_TELV, REPLY_COUNTER_WIDTH, -1, "!1A01020", {}},
        {&FAMILY_ND, REPLY_COUNTER_WIDTH, -1, "!1A1020", {}},
        {&FAMILY_TELV, REPLY_COUNTER_TRIGGER, -1, "!1A24", {}},
        {&FAMILY_TELV, REPLY_COUNTER_VALUE, -1, "!1A0000FFFF", {}},
        // What the starts, the module test and the host actions read besides.
        {&FAMILY_TELV, REPLY_ACK, -1, "!1A", {}},
        {&FAMILY_TELV, REPLY_ACK_OUTPUT, -1, ">", {}},
        {&FAMILY_TELV, REPLY_ALARM_LIMIT, -1, "!1A+2.5000", {}},
    };
    // One character of each class: digits, hexadecimal letters in both
    // cases, signs, points, a letter, a blank, the first characters of
    // replies, control characters, bytes above 0x7F.
    const char inserts[] = {'0',  '7',  'A',    'F',    'a',    'f',    '+',   '-',
                            '.',  ',',  'm',    's',    ' ',    '>',    '!',   '?',
                            '\r', '\n', '\x01', '\x7F', '\x80', '\xB0', '\xFF'};
    std::set<int> kinds;
    for (const GoodReply& g : replies) {
        const std::string good = g.reply;
        SCOPED_TRACE("kind " + std::to_string(g.kind) + " " + good);
        SelectFamily(g.family);
        // A periodic request's reply, or one a start reads.
        const bool scan = g.kind < REPLY_CONFIGURATION;
        auto fits = [&](int to, const std::string& reply) {
            return Fits(g.kind, to, g.param, reply);
        };
        ScanEntry e = {g.kind, 1, address, g.param, 0, nullptr};
        ASSERT_EQ(1, fits(address, good)) << "the good reply";
        if (scan) {
            kinds.insert(g.kind);
            EXPECT_EQ(good[0], ScanExpectedReply(g.kind));
        }
        std::vector<std::string> changes;
        for (size_t n = 0; n < good.size(); n++)
            if (std::find(g.alsoReplies.begin(), g.alsoReplies.end(), n) == g.alsoReplies.end())
                changes.push_back(good.substr(0, n));
        for (size_t at = 0; at < good.size(); at++)
            changes.push_back(good.substr(0, at) + good.substr(at + 1));
        for (size_t at = 0; at <= good.size(); at++)
            for (char c : inserts)
                changes.push_back(good.substr(0, at) + c + good.substr(at));
        for (size_t at = 0; at < good.size(); at++)
            if (good[at] >= 'A' && good[at] <= 'F')
                changes.push_back(good.substr(0, at) + static_cast<char>(good[at] - 'A' + 'a') +
                                  good.substr(at + 1));
        changes.push_back(good + good);
        changes.push_back(good + std::string(100, '0'));
        changes.push_back(good + "\r" + good);
        changes.push_back("");
        changes.push_back("\x15\x7F#?\x02");
        changes.push_back("?1A");
        for (const std::string& change : changes) {
            SCOPED_TRACE(testing::Message() << "changed to \"" << change << "\"");
            EXPECT_EQ(0, fits(address, change));
            if (!scan) continue;
            Cell cell;
            memset(&cell, 0x5A, sizeof cell);
            ScanEntry stored = e;
            stored.Data = &cell;
            EXPECT_EQ(0, ScanParseReply(&stored, change.c_str()));
            for (BYTE b : cell.b)
                EXPECT_EQ(0x5A, b) << "a refused reply leaves the cell";
        }
        if (good.compare(1, 2, "1A") == 0) {
            for (int other : {0x1B, 0x0A, 0xA1, 0x00})
                EXPECT_EQ(0, fits(other, good)) << "to address " << other;
        }
        if (g.kind == REPLY_CHANNEL_TYPE) {
            // The channel type of another channel, or asked of none.
            for (int other : {-1, 0, 1, 6, 8, 0xB, 0xD, 0xF}) {
                if (other == g.param) continue;
                EXPECT_EQ(0, ReplyHasForm(good.c_str(), ReplyForm(g.kind, 0), address, other))
                    << "to channel " << other;
            }
        }
    }
    EXPECT_EQ(26u, kinds.size()) << "every kind is in the table";
}

// The replies whose forms have a part of free length (a firmware, a module's
// name), a counter setting, the alarm limit and the refusal, with their
// changes that keep or break the form; and the check of a query's reply
// against its command.
TEST_F(Kinds, TheRepliesOfFreeLengthAndTheRefusalHaveTheirForms) {
    SelectFamily(&FAMILY_TELV);
    const struct {
        int kind;
        const char* reply;
        int fits;
    } cases[] = {
        {REPLY_FIRMWARE, "!1AA1.0", 1},
        {REPLY_FIRMWARE, "!1AB2.10", 1},
        {REPLY_FIRMWARE, "!1AA1", 1}, // the time base is there
        {REPLY_FIRMWARE, "!1AA", 0},  // cut before it
        {REPLY_FIRMWARE, "!1A", 0},
        {REPLY_FIRMWARE, "!1BA1.0", 0},
        {REPLY_FIRMWARE, "!1AA1 0", 0},
        {REPLY_FIRMWARE, "!1AA1\x01", 0},
        {REPLY_FIRMWARE, "!1AA1\xB0", 0},
        {REPLY_FIRMWARE, ">1AA1.0", 0},
        // A limit in the module's engineering format, as its readings.
        {REPLY_ALARM_LIMIT, "!1A+2.5000", 1},
        {REPLY_ALARM_LIMIT, "!1A+10.000", 1},
        {REPLY_ALARM_LIMIT, "!1A+01.500", 1},
        {REPLY_ALARM_LIMIT, "!1A+1.2345", 1},
        {REPLY_ALARM_LIMIT, "!1A-270.00", 1},
        {REPLY_ALARM_LIMIT, "!1A+2.", 0}, // cut short
        {REPLY_ALARM_LIMIT, "!1A+2.500", 0},
        {REPLY_ALARM_LIMIT, "!1A+2.500000", 0},
        {REPLY_ALARM_LIMIT, "!1A2.50000", 0},
        {REPLY_ALARM_LIMIT, "!1A+2.5.00", 0},
        {REPLY_ALARM_LIMIT, "!1A+2.50x0", 0},
        {REPLY_ALARM_LIMIT, "!1B+2.5000", 0},
        {REPLY_ALARM_LIMIT, "!1A", 0},
        {REPLY_REFUSED, "?1A", 1},
        {REPLY_REFUSED, "?1B", 0},
        {REPLY_REFUSED, "?1", 0},
        {REPLY_REFUSED, "?1A0", 0},
        {REPLY_REFUSED, "!1A", 0},
        // A module's name: any printable characters, one at least, most
        // often its model number with letters behind it. Free in length, a
        // name cut short or with a character lost is still a name: two
        // replies decide (StartQuery), not the form.
        {REPLY_MODEL, "!1A7018", 1},
        {REPLY_MODEL, "!1A87017", 1},
        {REPLY_MODEL, "!1A7011D", 1},
        {REPLY_MODEL, "!1A8017SC", 1},
        {REPLY_MODEL, "!1A9060M", 1},
        {REPLY_MODEL, "!1A7018P", 1},
        {REPLY_MODEL, "!1AOVEN_3", 1},
        {REPLY_MODEL, "!1AP7018", 1},
        {REPLY_MODEL, "!1A7017-1", 1},
        {REPLY_MODEL, "!1A12AB", 1},
        {REPLY_MODEL, "!1A123456", 1},
        {REPLY_MODEL, "!1A701", 1},
        {REPLY_MODEL, "!1A7", 1},
        {REPLY_MODEL, "!1A-123", 1},
        {REPLY_MODEL, "!1A 7018", 1},
        {REPLY_MODEL, "!1A7018 P", 1},
        {REPLY_MODEL, "!1A", 0}, // no name
        {REPLY_MODEL, "!1A7018P\x01", 0},
        {REPLY_MODEL, "!1A7018P\xB0", 0},
        {REPLY_MODEL, "!1B7011D", 0},
        {REPLY_MODEL, "?1A", 0},
        {REPLY_MODEL, ">1A7018", 0},
        // A counter's input type or gate mode: one digit, as the modules
        // send it; two are no setting of theirs.
        {REPLY_COUNTER_SETTING, "!1A0", 1},
        {REPLY_COUNTER_SETTING, "!1A3", 1},
        {REPLY_COUNTER_SETTING, "!1A01", 0},
        {REPLY_COUNTER_SETTING, "!1A", 0},
        {REPLY_COUNTER_SETTING, "!1A012", 0},
        {REPLY_COUNTER_SETTING, "!1Ag", 0},
        {REPLY_COUNTER_SETTING, "!1B0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " \"" << c.reply << "\"");
        EXPECT_EQ(c.fits, ReplyOfKind(c.reply, c.kind, 0x1A));
    }

    // The address a reply names is the command's, the new one of "%AANN".
    EXPECT_EQ(0x1A, ReplyAddressOfCommand("$1AF"));
    EXPECT_EQ(0x2B, ReplyAddressOfCommand("%1A2B0E0600"));
    EXPECT_EQ(-1, ReplyAddressOfCommand("~**"));
    EXPECT_EQ(-1, ReplyAddressOfCommand(""));
    EXPECT_EQ(1, ReplyAnswers("@1ACE", "!1A", COM_OK, REPLY_ACK, -1));
    EXPECT_EQ(0, ReplyAnswers("@1ACE", "!1B", COM_OK, REPLY_ACK, -1));
    EXPECT_EQ(0, ReplyAnswers("@1ACE", "!1A", COM_CHECKSUM, REPLY_ACK, -1));
    EXPECT_EQ(0, ReplyAnswers("@1ACE", "!1A", COM_TIMEOUT, REPLY_ACK, -1));
    EXPECT_EQ(1, ReplyAnswers("%1A2B0E0600", "!2B", COM_OK, REPLY_ACK, -1));
    EXPECT_EQ(0, ReplyAnswers("%1A2B0E0600", "!1A", COM_OK, REPLY_ACK, -1));
    EXPECT_EQ(1, ReplyAnswers("$1A8C7", "!1AC7R0F", COM_OK, REPLY_CHANNEL_TYPE, 7));
    EXPECT_EQ(0, ReplyAnswers("$1A8C7", "!1AC7R0F", COM_OK, REPLY_CHANNEL_TYPE, 6));
}

// The replies as the modules' manuals show them are taken as they stand.
// Each field they hold comes at a fixed width, but for a module's name and
// its firmware: with any one character dropped (the last one among them),
// a reply is none of its kind.
TEST_F(Kinds, TheModulesRepliesAreTakenAndNoneWithACharacterLost) {
    const struct {
        int* family;
        int kind;
        int address;
        int channel; // of the request; -1: none
        const char* reply;
        bool freeLength;
    } replies[] = {
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">+025.30", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">-05.133", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">+1.4567", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">+02.513", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">+0025.3", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">-0000.5", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">+9999", false},
        {&FAMILY_TELV, SCAN_AI_READ, 0x01, 0, ">-0000", false},
        {&FAMILY_TELV, REPLY_ALARM_LIMIT, 0x01, -1, "!01+2.5000", false},
        {&FAMILY_TELV, REPLY_ALARM_LIMIT, 0x01, -1, "!01+10.000", false},
        {&FAMILY_TELV, REPLY_ALARM_LIMIT, 0x06, -1, "!06+01.500", false},
        {&FAMILY_TELV, REPLY_ALARM_LIMIT, 0x01, -1, "!01+1.2345", false},
        {&FAMILY_TELV, SCAN_DIO_READ, 0x01, -1, "!0100001", false},
        {&FAMILY_TELV, SCAN_DIO_READ, 0x02, -1, "!0210100", false},
        {&FAMILY_TELV, SCAN_DIO_READ, 0x06, -1, "!0620301", false},
        {&FAMILY_TELV, SCAN_EVENT_READ, 0x01, -1, "!0101234", false},
        {&FAMILY_TELV, SCAN_EVENT_READ_6014, 0x06, -1, "!0612345", false},
        {&FAMILY_TELV, SCAN_EVENT_READ_6016, 0x08, -1, "!0832011", false},
        {&FAMILY_TELV, REPLY_CHANNEL_TYPE, 0x01, 0, "!01C0R09", false},
        {&FAMILY_TELV, REPLY_CHANNEL_TYPE, 0x01, 3, "!01C3R0B", false},
        {&FAMILY_TELV, REPLY_CHANNEL_ENABLE, 0x01, -1, "!01A5", false},
        {&FAMILY_TELV, REPLY_CHANNEL_ENABLE, 0x01, -1, "!01F0", false},
        {&FAMILY_TELV, REPLY_OUTPUT_TYPE, 0x01, -1, "!0110", false},
        {&FAMILY_TELV, REPLY_MODEL, 0x01, -1, "!017018", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x01, -1, "!0187017", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x03, -1, "!037011D", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x01, -1, "!018017SC", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x01, -1, "!019060M", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x01, -1, "!01TANK1", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x0B, -1, "!0B7017-1", true},
        {&FAMILY_TELV, REPLY_MODEL, 0x0A, -1, "!0A12AB", true},
        {&FAMILY_TELV, REPLY_FIRMWARE, 0x01, -1, "!01A2.0", true},
        {&FAMILY_TELV, REPLY_FIRMWARE, 0x01, -1, "!01B1.0", true},
        {&FAMILY_TELV, REPLY_FIRMWARE, 0x30, -1, "!30A2.10", true},
        {&FAMILY_TELV, REPLY_CONFIGURATION, 0x45, -1, "!45050600", false},
        {&FAMILY_TELV, REPLY_CONFIGURATION, 0x30, -1, "!30400600", false},
        {&FAMILY_TELV, REPLY_CONFIGURATION, 0x01, -1, "!01500600", false},
        {&FAMILY_TELV, REPLY_ACK, 0x01, -1, "!01", false},
        {&FAMILY_TELV, REPLY_REFUSED, 0x02, -1, "?02", false},
        {&FAMILY_TELV, REPLY_ACK_OUTPUT, 0x01, -1, ">", false},
        {&FAMILY_TELV, SCAN_DI_READ, 0x01, -1, "!0F0000", false},
        {&FAMILY_TELV, SCAN_DI_READ, 0x01, -1, "!112200", false},
        {&FAMILY_TELV, SCAN_DI_READ, 0x01, -1, "!BEDE00", false},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, 0x01, 0, ">000002FE", false},
        {&FAMILY_TELV, SCAN_COUNTER_READ_6080, 0x01, 0, ">0000001E", false},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, 0x01, 0, ">0000065535", false},
        {&FAMILY_ND, SCAN_COUNTER_READ_6080, 0x01, 1, ">0000001234", false},
        {&FAMILY_TELV, SCAN_DI_READ_6080, 0x01, -1, "!0100000", false},
        {&FAMILY_TELV, SCAN_DI_READ_6080, 0x05, -1, "!0530000", false},
        {&FAMILY_TELV, REPLY_COUNTER_SETTING, 0x03, -1, "!030", false},
        {&FAMILY_TELV, REPLY_COUNTER_SETTING, 0x01, -1, "!011", false},
        {&FAMILY_TELV, REPLY_COUNTER_SETTING, 0x03, -1, "!032", false},
        {&FAMILY_TELV, REPLY_COUNTER_SETTING, 0x30, -1, "!301", false},
        {&FAMILY_TELV, REPLY_COUNTER_FILTER, 0x03, -1, "!030", false},
        {&FAMILY_TELV, REPLY_COUNTER_FILTER, 0x02, -1, "!021", false},
        {&FAMILY_TELV, REPLY_COUNTER_WIDTH, 0x01, -1, "!0100002", false},
        {&FAMILY_TELV, REPLY_COUNTER_WIDTH, 0x13, -1, "!1300020", false},
        {&FAMILY_TELV, REPLY_COUNTER_WIDTH, 0x02, -1, "!0201000", false},
        {&FAMILY_ND, REPLY_COUNTER_WIDTH, 0x30, -1, "!300010", false},
        {&FAMILY_TELV, REPLY_COUNTER_TRIGGER, 0x01, -1, "!0124", false},
        {&FAMILY_TELV, REPLY_COUNTER_TRIGGER, 0x01, -1, "!0108", false},
        {&FAMILY_TELV, REPLY_COUNTER_TRIGGER, 0x13, -1, "!1330", false},
        {&FAMILY_TELV, REPLY_COUNTER_VALUE, 0x12, -1, "!12000000FF", false},
        {&FAMILY_TELV, REPLY_COUNTER_VALUE, 0x12, -1, "!120000FFFF", false},
        {&FAMILY_TELV, REPLY_COUNTER_VALUE, 0x01, -1, "!0100000000", false},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " \"" << r.reply << "\"");
        SelectFamily(r.family);
        auto fits = [&](const std::string& reply) {
            return Fits(r.kind, r.address, r.channel, reply);
        };
        const std::string good = r.reply;
        EXPECT_EQ(1, fits(good));
        // What no form can tell is decided only by replies that agree.
        EXPECT_EQ(r.freeLength ? 1 : 0, ReplyFreeLength(r.kind));
        if (r.freeLength) continue;
        for (size_t at = 0; at < good.size(); at++)
            EXPECT_EQ(0, fits(good.substr(0, at) + good.substr(at + 1)))
                << "without character " << at;
    }
}

// A counter's minimum signal widths come in the digits its family writes
// them in: five in the families "XX01", "XX03", "XX06" and "TELV", four in
// the others. A width in the other digits is one with a digit lost or put
// in, and no width.
TEST_F(Kinds, ACountersWidthsHaveTheDigitsItsFamilyWrites) {
    const struct {
        int* family;
        int digits;
    } families[] = {
        {&FAMILY_TELV, 5}, {&FAMILY_XX01, 5}, {&FAMILY_XX03, 5}, {&FAMILY_XX06, 5},
        {&FAMILY_ND, 4},   {&FAMILY_XX04, 4}, {&FAMILY_XX05, 4},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(testing::Message() << f.digits << " digits");
        SelectFamily(f.family);
        EXPECT_EQ(f.digits, CounterWidthDigits());
        EXPECT_EQ(f.digits == 5 ? 1 : 0, ReplyOfKind("!1A00100", REPLY_COUNTER_WIDTH, 0x1A));
        EXPECT_EQ(f.digits == 4 ? 1 : 0, ReplyOfKind("!1A0100", REPLY_COUNTER_WIDTH, 0x1A));
        EXPECT_EQ(0, ReplyOfKind("!1A100", REPLY_COUNTER_WIDTH, 0x1A));
        EXPECT_EQ(0, ReplyOfKind("!1A000100", REPLY_COUNTER_WIDTH, 0x1A));
    }
}

TEST_F(Kinds, TheListHandsOutHandlesInOrderAndStartsOverWhenMadeAnew) {
    float a = 0, b = 0;
    ASSERT_EQ(1, ScanListCreate());
    EXPECT_EQ(0, ScanAddAiRead(1, 1, 0, &a, 0));
    ASSERT_EQ(1, ScanListCreate()); // a second block finds the list
    EXPECT_EQ(1, ScanAddAiRead(1, 1, 1, &b, 0));
    EXPECT_EQ(2, ScanListCount());
    ScanListFree();
    ASSERT_EQ(1, ScanListCreate());
    EXPECT_EQ(0, ScanListCount());
    EXPECT_EQ(0, ScanAddAiRead(1, 1, 0, &a, 0));
    ScanListFree();
    EXPECT_EQ(0, hostsim::LiveAllocations());
}

TEST_F(Kinds, The1025thRequestStopsTheExperiment) {
    float cell = 0;
    ASSERT_EQ(1, ScanListCreate());
    for (int i = 0; i < SCAN_LIST_SIZE; i++)
        ASSERT_EQ(i, ScanAddAiRead(1, 1, 0, &cell, 0));
    EXPECT_EQ(-1, ScanAddAiRead(1, 1, 0, &cell, 0));
    EXPECT_EQ(1, hostsim::StopExperimentCalls());
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ("Error", hostsim::Warnings()[0].caption);
    EXPECT_EQ("Too many XX02 channels in the worksheet.", hostsim::Warnings()[0].text);
}

TEST_F(Kinds, NoMemoryForTheListIsShown) {
    hostsim::FailAllocations(1);
    EXPECT_EQ(0, ScanListCreate());
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ("Error", hostsim::Warnings()[0].caption);
    EXPECT_EQ("Not enough memory!", hostsim::Warnings()[0].text);
}

} // namespace
