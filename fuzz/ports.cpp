// Fuzz target: the port table in the driver INI file.
//
// An input is one byte that chooses the family the plug-in serves (mod 7: it
// names the file, "XX04.ini" or "XX02.ini", and the default reply
// time-out), then the file's bytes. The file is read as the plug-in reads
// it at start-up (the port table, the monitor and reopen switches, the flow
// control, the reply time-out), and every value is held against a reading
// written here: each entry as the INI layer gives it, its number read as
// the C library reads a decimal number (limited to an int) and limited to
// its range, a field missing from a port line its lowest value. Then the
// table is written back, as the serial-port dialog writes it, and read
// again: it must come back as it was.
#include "fuzz/bound.h"
#include "fuzz/support.h"

#include "host/driver.h"
#include "hostsim/hostsim.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/sercomm.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// What the plug-in keeps of the file.
struct Settings {
    int count = 0;
    ComSettings rows[MAX_COM_PORTS];
    int defined = 0, monitor = 0, reopen = 0, flow = 0, busy = 0;

    Settings() { memset(rows, 0, sizeof rows); }
    bool operator==(const Settings& o) const {
        return count == o.count && memcmp(rows, o.rows, sizeof rows[0] * count) == 0 &&
               defined == o.defined && monitor == o.monitor && reopen == o.reopen &&
               flow == o.flow && busy == o.busy;
    }
    std::string Text() const {
        std::string out = "ports " + std::to_string(count) + ":";
        for (int i = 0; i < count; i++) {
            const ComSettings& r = rows[i];
            char row[96];
            snprintf(row, sizeof row, " %d,%d,%d,%d,%d,%d", r.Port_Number, r.Baud_Rate, r.Data_Bits,
                     r.Stop_Bits, r.Parity, r.RS232_Buffer);
            out += row;
        }
        char rest[128];
        snprintf(rest, sizeof rest, "; defined %d, monitor %d, reopen %d, flow %d, time-out %d",
                 defined, monitor, reopen, flow, busy);
        return out + rest;
    }
};

Settings Kept() {
    Settings s;
    s.count = NumComPorts;
    memcpy(s.rows, PortTable, sizeof s.rows);
    s.defined = ComPortsDefined;
    s.monitor = MonitorIsOn();
    s.reopen = ReOpenComOnError;
    s.flow = FlowControl;
    s.busy = BusyTimeOut;
    return s;
}

void Forget() {
    NumComPorts = 0;
    memset(PortTable, 0, sizeof PortTable);
    ComPortsDefined = 0;
    MonitorStop();
    ReOpenComOnError = 0;
    FlowControl = 0;
    BusyTimeOut = 0;
}

void ReadAll() {
    ReadComPortsIni();
    ReadBusyTimeOut();
}

// The entry as the INI layer gives it into a buffer of `size` characters.
std::string Entry(const std::string& path, const char* section, const char* key,
                  const char* fallback, DWORD size) {
    std::vector<char> value(size);
    GetPrivateProfileStringA(section, key, fallback, value.data(), size, path.c_str());
    return value.data();
}

// A decimal number as the C library reads it: blanks, a sign, digits, the
// rest ignored; none is 0; beyond an int it is the nearest int.
int Number(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= INT_MAX + 1LL) v = v * 10 + (*p - '0');
    v = negative ? -v : v;
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

int Within(int v, int low, int high) {
    return v < low ? low : (v > high ? high : v);
}

Settings Expected(const std::string& path, int xx04) {
    const char* ports = "Com Ports";
    Settings s;
    s.count = Within(Number(Entry(path, ports, "NumComPorts", "0", 31).c_str()), 0, MAX_COM_PORTS);
    s.defined = s.count > 0;
    for (int n = 0; n < s.count; n++) {
        const std::string key = "ComPort#" + std::to_string(n);
        const std::string line = Entry(path, ports, key.c_str(), "0,0,0,0,0,0", 81);
        // Port, baud index, data bits, stop bits, parity, buffer: a field
        // not there is the lowest of its range.
        static const int kLowest[6] = {1, 0, 7, 1, 0, 1};
        static const int kHighest[6] = {MAX_COM_PORTS, 5, 8, 2, 2, 12};
        int fields[6];
        size_t at = 0;
        for (int k = 0; k < 6; k++) {
            if (at == std::string::npos) {
                fields[k] = kLowest[k];
                continue;
            }
            fields[k] = Within(Number(line.c_str() + at), kLowest[k], kHighest[k]);
            at = line.find(',', at);
            if (at != std::string::npos) at++;
        }
        ComSettings& r = s.rows[n];
        r.Port_Number = fields[0];
        r.Baud_Rate = fields[1];
        r.Data_Bits = fields[2];
        r.Stop_Bits = fields[3];
        r.Parity = fields[4];
        r.RS232_Buffer = fields[5];
    }
    s.monitor = Number(Entry(path, ports, "MonitorOn", "0", 31).c_str()) > 0;
    s.reopen = Number(Entry(path, ports, "ReOpenComOnError", "0", 31).c_str()) > 0;
    const int flow = Number(Entry(path, ports, "FlowControl", "0", 31).c_str());
    s.flow = flow >= FLOW_NONE && flow <= FLOW_DTR_RTS ? flow : FLOW_NONE;
    // No time-out, or none above 0: the family's own.
    const int busy = Number(Entry(path, "Settings", "BusyTimeOut", "0", 31).c_str());
    s.busy = busy > 0 ? busy : (xx04 ? 100 : 1500);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::BindPluginSources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::SelectFamilyIndex(data[0] % FUZZ_FAMILY_COUNT);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fuzz::ScratchDir() + (FAMILY_XX04 ? "/XX04.ini" : "/XX02.ini");
    if (!fuzz::SaveBytes(path, text)) fuzz::Broken("cannot write " + path);
    const std::string what = " (family " + std::string(fuzz::FamilyFileName(data[0])) + ", file " +
                             fuzz::Escaped(text) + ")";

    Forget();
    ReadAll();
    const Settings read = Kept();
    const Settings want = Expected(path, FAMILY_XX04);
    if (!(read == want))
        fuzz::Broken("read " + read.Text() + ", the file says " + want.Text() + what);

    // Written back and read again.
    WriteComPortsIni();
    WriteBusyTimeOut();
    Forget();
    ReadAll();
    const Settings again = Kept();
    if (!(again == read))
        fuzz::Broken("written and read again " + again.Text() + ", not " + read.Text() + what +
                     ", written " + fuzz::Escaped(fuzz::LoadBytes(path)));
    Forget();
    hostsim::ForgetWarnings();
    return 0;
}
