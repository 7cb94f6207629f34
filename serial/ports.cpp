// The port table and the driver INI file: sections "Com Ports" (the ports,
// the monitor and reopen switches, the flow-control mode) and "Settings" (the
// request engine's reply time-out).
#include "serial/ports.h"
#include "host/driver.h"
#include "host/host.h"
#include "serial/monitor.h"
#include "serial/sercomm.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Rows 0 to NumComPorts-1 are in use; ReadComPortsIni fills them in the file's order, while
// PortTableMerge inserts a new port at its place in ascending Port_Number order.
ComSettings PortTable[MAX_COM_PORTS];
int NumComPorts;
int ComPortsDefined;
int FlowControl;
int ReOpenComOnError;
// PortsReset restores this value; ReadBusyTimeOut replaces it with the family's default when the
// file gives none.
int BusyTimeOut = 1500;

namespace {

const char kComPorts[] = "Com Ports";
const char kSettings[] = "Settings";

// The path warning is shown once, until the next PortsReset.
int pathReported;

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// A decimal number; values beyond int are limited to it, no number is 0.
int ParseInt(const char* text) {
    // strtol stops at the first character that is not part of the number, so "9600,8" gives 9600
    // and text with no leading number gives 0.
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Limits every field of an INI file's row to its range.
void ClampComSettings(ComSettings* row) {
    row->Port_Number = Clamp(row->Port_Number, 1, MAX_COM_PORTS);
    row->Baud_Rate = Clamp(row->Baud_Rate, 0, 5);
    row->Data_Bits = Clamp(row->Data_Bits, 7, 8);
    row->Stop_Bits = Clamp(row->Stop_Bits, 1, 2);
    row->Parity = Clamp(row->Parity, 0, 2);
    row->RS232_Buffer = Clamp(row->RS232_Buffer, 1, 12);
}

// "port,baud,data,stop,parity,buffer"; a field that is missing takes the
// lower bound of its range.
void ParsePortLine(const char* text, ComSettings* row) {
    // A field is missing once no comma is left: for "3,2" the pointer is null after 2, so the last
    // four fields take 7, 1, 0 and 1.
    static const int lowest[6] = {1, 0, 7, 1, 0, 1};
    int fields[6];
    const char* p = text;
    for (int k = 0; k < 6; k++) {
        if (p) {
            fields[k] = ParseInt(p);
            p = strchr(p, ',');
            if (p) p++;
        } else {
            fields[k] = lowest[k];
        }
    }
    // Zeroes any other fields of the row so they never keep an older row's values.
    memset(row, 0, sizeof *row);
    row->Port_Number = fields[0];
    row->Baud_Rate = fields[1];
    row->Data_Bits = fields[2];
    row->Stop_Bits = fields[3];
    row->Parity = fields[4];
    row->RS232_Buffer = fields[5];
    // Present fields are limited too: the default line "0,0,0,0,0,0" becomes port 1, baud 0, 7
    // data bits, 1 stop bit, parity 0, buffer 1.
    ClampComSettings(row);
}

int ReadIniInt(const char* section, const char* key, const char* path, int size) {
    char value[81];
    // The requested size is capped at the local buffer's size, so the read cannot go past it; a
    // missing key reads as the default "0", which parses to 0.
    if (size > static_cast<int>(sizeof value)) size = sizeof value;
    GetPrivateProfileStringA(section, key, "0", value, static_cast<DWORD>(size), path);
    return ParseInt(value);
}

void WriteIniInt(const char* section, const char* key, int value, const char* path) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA(section, key, text, path);
}

void ReportPath(const char* text) {
    if (pathReported) return;
    pathReported = 1;
    ShowWarning("Error", text);
}

} // namespace

void PortsReset() {
    memset(PortTable, 0, sizeof PortTable);
    NumComPorts = 0;
    ComPortsDefined = 0;
    FlowControl = FLOW_NONE;
    ReOpenComOnError = 0;
    BusyTimeOut = 1500;
    pathReported = 0;
}

const ComSettings* PortTableFind(int port) {
    for (int i = 0; i < NumComPorts; i++) {
        if (PortTable[i].Port_Number == port) return &PortTable[i];
    }
    return nullptr;
}

void PortTableGet(ComSettings* out, int port) {
    const ComSettings* row = PortTableFind(port);
    if (row) *out = *row;
}

int PortTableMerge(const ComSettings* saved) {
    // A null row or a port outside 1 to MAX_COM_PORTS is refused with 0 and the table is left
    // unchanged.
    if (saved == nullptr || saved->Port_Number < 1 || saved->Port_Number > MAX_COM_PORTS) return 0;
    const ComSettings row = *saved;
    // A port already present is overwritten in place and keeps its position.
    for (int i = 0; i < NumComPorts; i++) {
        if (PortTable[i].Port_Number == row.Port_Number) {
            PortTable[i] = row;
            return 1;
        }
    }
    if (NumComPorts >= MAX_COM_PORTS) return 0;
    int at = 0;
    // Finds the first row with a higher port number and shifts the tail up by one: with ports 1
    // and 4, merging 3 gives at = 1, and 4 moves to index 2.
    while (at < NumComPorts && PortTable[at].Port_Number < row.Port_Number)
        at++;
    memmove(&PortTable[at + 1], &PortTable[at],
            static_cast<size_t>(NumComPorts - at) * sizeof(ComSettings));
    PortTable[at] = row;
    NumComPorts++;
    return 1;
}

int GetHostFolder(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // The returned length excludes the terminator; a name that fills the buffer is reported with
    // the full size, so n >= size is treated as cut.
    DWORD n = GetModuleFileNameA(HostInstance(), buffer, static_cast<DWORD>(size));
    // A name that filled the buffer may have been cut.
    if (n == 0 || n >= static_cast<DWORD>(size)) {
        buffer[0] = 0;
        return 0;
    }
    // Keeps the folder up to and including its last backslash; a name with none leaves an empty
    // folder.
    char* slash = strrchr(buffer, '\\');
    if (slash) {
        slash[1] = 0;
    } else {
        buffer[0] = 0;
    }
    return 1;
}

int GetDriverIniPath(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const char* name = FAMILY_XX04 ? "XX04.ini" : "XX02.ini";
    // Never a cut path: it would name some other file.
    int known = GetHostFolder(buffer, size);
    size_t folder = strlen(buffer);
    // The +1 is the terminator: a 250-character folder and an 8-character name need 259 bytes.
    if (!known || folder + strlen(name) + 1 > static_cast<size_t>(size)) {
        buffer[0] = 0;
        ReportPath("Path of the driver INI file too long");
        return 0;
    }
    snprintf(buffer + folder, static_cast<size_t>(size) - folder, "%s", name);
    return 1;
}

void ReadComPortsIni() {
    char path[MAX_PATH];
    if (!GetDriverIniPath(path, sizeof path)) return;
    // The count is limited to the table's size so that the loop below cannot write past PortTable;
    // a missing key gives 0 ports and ComPortsDefined 0.
    int count = Clamp(ReadIniInt(kComPorts, "NumComPorts", path, 31), 0, MAX_COM_PORTS);
    NumComPorts = count;
    ComPortsDefined = count > 0;
    for (int n = 0; n < count; n++) {
        char key[24];
        snprintf(key, sizeof key, "ComPort#%d", n);
        char line[81];
        GetPrivateProfileStringA(kComPorts, key, "0,0,0,0,0,0", line, sizeof line, path);
        ParsePortLine(line, &PortTable[n]);
    }
    // A positive MonitorOn starts the monitor; a zero or missing one does not stop a monitor
    // already running.
    if (ReadIniInt(kComPorts, "MonitorOn", path, 31) > 0) MonitorStart();
    ReOpenComOnError = ReadIniInt(kComPorts, "ReOpenComOnError", path, 31) > 0;
    int flow = ReadIniInt(kComPorts, "FlowControl", path, 31);
    // An unknown flow-control value falls back to FLOW_NONE.
    FlowControl = (flow < FLOW_NONE || flow > FLOW_DTR_RTS) ? FLOW_NONE : flow;
}

void WriteComPortsIni() {
    char path[MAX_PATH];
    if (!GetDriverIniPath(path, sizeof path)) return;
    WriteIniInt(kComPorts, "NumComPorts", NumComPorts, path);
    for (int n = 0; n < NumComPorts; n++) {
        const ComSettings& r = PortTable[n];
        char key[24];
        // Keys are numbered from 0, the same way ReadComPortsIni reads them back.
        snprintf(key, sizeof key, "ComPort#%d", n);
        char line[80];
        snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d", r.Port_Number, r.Baud_Rate, r.Data_Bits,
                 r.Stop_Bits, r.Parity, r.RS232_Buffer);
        WritePrivateProfileStringA(kComPorts, key, line, path);
    }
    WritePrivateProfileStringA(kComPorts, "MonitorOn", MonitorIsOn() ? "1" : "0", path);
    WritePrivateProfileStringA(kComPorts, "ReOpenComOnError", ReOpenComOnError ? "1" : "0", path);
}

void ReadBusyTimeOut() {
    char path[255];
    int value = 0;
    // Without a usable path the value stays 0 and the family's default applies below.
    if (GetDriverIniPath(path, sizeof path)) value = ReadIniInt(kSettings, "BusyTimeOut", path, 31);
    // No value or 0: the family's default. So is a negative one: compared
    // as an unsigned number it would never end, and a silent module would
    // hold the line for ever.
    BusyTimeOut = value <= 0 ? (FAMILY_XX04 ? 100 : 1500) : value;
}

void WriteBusyTimeOut() {
    char path[255];
    if (!GetDriverIniPath(path, sizeof path)) return;
    WriteIniInt(kSettings, "BusyTimeOut", BusyTimeOut, path);
}
