// What a start must leave in each module, worked out from the worksheet
// alone: each block's settings turned into the commands its type's start
// sends to set them (where the start reads a setting first and writes it
// only where the module differs, it is compared here the same way, against
// this module's own copy), and those commands handed to a copy of the module
// as it was before the starts, which takes them as the module does. The
// plug-in is not asked: a setting it leaves out, or writes wrongly, on a
// clean line as well as on a faulty one, differs from what is worked out
// here.
//
// The types worked out so far are listed in `Covered`; a module with a block
// of another type has no expectation from here.
#include "expect.h"

#include "worksheet_text.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace sim {

namespace {

// The family's short name, from the plug-in's file name.
std::string FamilyName(const std::string& file) {
    if (file.compare(0, 4, "Telv") == 0) return "TELV";
    if (file.compare(0, 2, "Xx") == 0 && file.size() >= 4) return "XX" + file.substr(2, 2);
    return "";
}

// Hands one command (its text without checksum) to the module as the bus
// does: the first row of the model's table, then the common table, whose
// lead matches and whose key begins what follows the address. The reply.
std::string Send(modsim::Module& m, const std::string& text) {
    modsim::Command c;
    c.lead = text[0];
    c.address = m.address;
    c.text = text;
    c.body = text.size() > 3 ? text.substr(3) : "";
    const modsim::CommandEntry* tables[2] = {m.profile ? m.profile->commands : nullptr,
                                             modsim::kCommonCommands};
    for (const modsim::CommandEntry* table : tables)
        for (const modsim::CommandEntry* row = table; row && row->lead; ++row) {
            if (row->lead != c.lead || c.body.compare(0, strlen(row->key), row->key) != 0) continue;
            c.args = c.body.substr(strlen(row->key));
            std::string reply;
            return row->handler(m, c, reply) ? reply : "?";
        }
    return "?";
}

// The model number the module's name gives, as a start reads it: the number
// in the first five characters of its name.
int ModelNumber(const modsim::Module& m) {
    const std::string name = !m.name.empty() ? m.name : m.profile ? m.profile->model : "";
    return atoi(name.substr(0, 5).c_str());
}

int Field(const BlockText& b, const std::string& name) {
    return atoi(b.Field(name).c_str());
}

// Entry `index` of a field of entries; the host names the first entry of
// some without its index.
std::string Entry(const BlockText& b, const std::string& name, int index) {
    const std::string v = b.Field(name + "[" + std::to_string(index) + "]");
    return v.empty() && index == 0 ? b.Field(name) : v;
}

// The configuration command where the module's type code differs from the
// block's: the module keeps its address and the checksum setting it was
// found with, and takes the type code and the port's baud code.
void Configure(modsim::Module& m, const BlockText& b, int type) {
    if (m.typeCode == (type & 0xFF)) return;
    Send(m, Format("%%%02X%02X%02X%02X%02X", m.address, m.address, type & 0xFF,
                   Field(b, "Baud_Rate") + 3, m.checksum ? 0x40 : 0x00));
}

// A channel's type where the module holds another: "$AA7CcRtt".
void ChannelType(modsim::Module& m, int channel, int code) {
    if (channel < 0 || channel >= modsim::kMaxChannels) return;
    if (m.channelTypes[channel] == (code & 0xFF)) return;
    Send(m, Format("$%02X7C%01XR%02X", m.address, channel, code & 0xFF));
}

// The channels in use: the set bits of the block's channel mask.
std::vector<int> ChannelsInUse(const BlockText& b, int count) {
    std::vector<int> out;
    const int mask = Field(b, "Channel_Mask");
    for (int c = 0; c < count; c++)
        if (mask & (1 << c)) out.push_back(c);
    return out;
}

// The code of a universal input's type index: 0..6 themselves, 7 and 8 as
// 8 and 9, 9 as 0x0C, the rest index + 4; and the index a module's code
// counts as (0x0A, 0x0B and 0x0D as 4, 3 and 6).
int UniversalCode(int index) {
    return index <= 6   ? index
           : index == 7 ? 0x08
           : index == 8 ? 0x09
           : index == 9 ? 0x0C
                        : index + 4;
}
int UniversalIndex(int code) {
    switch (code) {
    case 0x08: return 7;
    case 0x09: return 8;
    case 0x0A: return 4;
    case 0x0B: return 3;
    case 0x0C: return 9;
    case 0x0D: return 6;
    default: return code <= 6 ? code : code - 4;
    }
}

// The watchdog's time in the module's units: tenths of a second, or where
// the 6000 series' firmware says its time base is 53 ms (the character
// after "!AA" and its first, '1'), units of 53 ms; 1 to 255.
int WatchdogUnits(int seconds, int base53) {
    int t = seconds * 1000 / (base53 ? 53 : 100);
    return t >= 255 ? 255 : t <= 1 ? 1 : t;
}

// The 7000 series' watchdog: the safe value, then the time; or off.
void Watchdog7000(modsim::Module& m, const BlockText& b) {
    if (Field(b, "Watchdog_On")) {
        const int safe = Field(b, "Watchdog_Value") & 0xFF;
        Send(m, Format("~%02X5%02X%02X", m.address, safe, safe));
        Send(m, Format("~%02X31%02X", m.address, WatchdogUnits(Field(b, "Watchdog_Time"), 0)));
    } else {
        Send(m, Format("~%02X30%02X", m.address, 0));
    }
}

// The 6000 series' watchdog: its time base asked, then time and safe value
// in one command; or off.
void Watchdog6000(modsim::Module& m, const BlockText& b) {
    if (Field(b, "Watchdog_On")) {
        const std::string firmware = Send(m, Format("$%02XF", m.address));
        const int base53 = firmware.size() > 4 && firmware[4] == '1';
        Send(m,
             Format("~%02X21%02X%02X", m.address, WatchdogUnits(Field(b, "Watchdog_Time"), base53),
                    Field(b, "Watchdog_Value") & 0xFF));
    } else {
        Send(m, Format("~%02X20%02X%02X", m.address, 0, 0));
    }
}

// The 7000 series' watchdog of the digital output modules: its status
// cleared, the safe value written to the outputs and taken from them
// ("~AA5S"), then the time; or, after the status, off.
void Watchdog7000Outputs(modsim::Module& m, const BlockText& b) {
    Send(m, Format("~%02X1", m.address));
    if (Field(b, "Watchdog_On")) {
        Send(m, Format("#%02X00%02X", m.address, Field(b, "Watchdog_Value") & 0xFF));
        Send(m, Format("~%02X5S", m.address));
        Send(m, Format("~%02X31%02X", m.address, WatchdogUnits(Field(b, "Watchdog_Time"), 0)));
    } else {
        Send(m, Format("~%02X30%02X", m.address, 0));
    }
}

// The digital and relay output blocks of a byte image: the watchdog by the
// model the module names (the 6000 or the 7000 series' sequence, or none).
void DigitalOutput(modsim::Module& m, const BlockText& b, int menuId, const std::string& family) {
    const int model = ModelNumber(m);
    int series = 0;
    switch (menuId) {
    case 2959: series = model == 6050 ? 6 : model == 7050 ? 7 : 0; break;
    case 2997: series = model == 6055 ? 6 : model == 7055 ? 7 : 0; break;
    case 2977: series = model == 6044 ? 6 : model == 7044 ? 7 : 0; break;
    case 2981: series = model == 6067 ? 6 : model >= 7067 ? 7 : 0; break;
    case 2971: series = family != "TELV" ? (model >= 6000 ? 6 : 0) : model == 7063 ? 7 : 0; break;
    case 2979: series = model == 6042 ? 6 : model == 7042 ? 7 : 0; break;
    case 2980: series = model == 6043 ? 6 : model == 7043 ? 7 : 0; break;
    case 2993: series = model == 6757 ? 6 : model == 7757 ? 7 : 0; break;
    // The relays written on change: by the family alone.
    case 2962: series = family.empty() ? 6 : family == "XX03" || family == "TELV" ? 7 : 0; break;
    case 2964: series = 7; break;
    case 2974:
        // Its own command in the default family: all sixteen safe bits.
        if (!family.empty()) break;
        if (Field(b, "Watchdog_On")) {
            const std::string firmware = Send(m, Format("$%02XF", m.address));
            Send(m, Format("~%02X21%02X%04X", m.address,
                           WatchdogUnits(Field(b, "Watchdog_Time"),
                                         firmware.size() > 4 && firmware[4] == '1'),
                           Field(b, "Watchdog_Value") & 0xFFFF));
        } else {
            Send(m, Format("~%02X20000000", m.address));
        }
        break;
    default: break;
    }
    if (series == 6) Watchdog6000(m, b);
    if (series == 7) Watchdog7000Outputs(m, b);
}

// The analog outputs' configuration where the module's type code
// (0x30 + the range) or data format (slew rate x 4, the checksum bit) is
// not the block's.
void OutputConfiguration(modsim::Module& m, const BlockText& b, int range, int slew) {
    const int type = 0x30 + range;
    const int format = ((slew * 4) | (m.checksum ? 0x40 : 0)) & 0xFF;
    const int held = (m.dataFormat & ~0x40) | (m.checksum ? 0x40 : 0);
    if (m.typeCode == type && held == format) return;
    Send(m, Format("%%%02X%02X%02X%02X%02X", m.address, m.address, type & 0xFF,
                   Field(b, "Baud_Rate") + 3, format));
}

// The single-channel analog output: each channel of the block is a module
// of its own; the watchdog's form is the one of the last channel's model.
void SingleOutput(modsim::Module& m, const BlockText& b, int inputs, int lastModel,
                  const std::string& family) {
    const bool series7 = family == "XX03" || family == "XX06" || family == "TELV";
    for (int i = 0; i < inputs; i++) {
        const std::string n = "[" + std::to_string(i) + "]";
        if (Field(b, "Module_Address" + n) != m.address) continue;
        OutputConfiguration(m, b, Field(b, "Range" + n), Field(b, "Slew_Rate" + n));
    }
    const int form = lastModel == 6021 ? 6 : series7 ? 7 : 0;
    for (int i = 0; i < inputs && form; i++) {
        const std::string n = "[" + std::to_string(i) + "]";
        if (Field(b, "Module_Address" + n) != m.address) continue;
        const int time = Field(b, "Watchdog_Time" + n);
        const int on = Field(b, "Watchdog_On" + n);
        if (form == 6 && on) {
            const std::string firmware = Send(m, Format("$%02XF", m.address));
            const double f = Field(b, "Range" + n) == 2 ? 10.0 : 20.0;
            const int v =
                static_cast<int>(atof(b.Field("Watchdog_Value" + n).c_str()) / f * 4095) & 0xFFF;
            Send(m, Format("~%02X21%02X%03X", m.address,
                           WatchdogUnits(time, firmware.size() > 4 && firmware[4] == '1'), v));
        } else if (form == 6) {
            Send(m, Format("~%02X20%02X%03X", m.address, 0, 0));
        } else if (on) {
            Send(m, Format("~%02X5", m.address));
            Send(m, Format("~%02X31%02X", m.address, WatchdogUnits(time, 0)));
        } else {
            Send(m, Format("~%02X30%02X", m.address, 0));
        }
    }
}

// The 7000 series' watchdog of the multi-channel outputs: each channel's
// safe value taken from its output ("~AA5c"), then the time; or off.
void OutputsWatchdog7000(modsim::Module& m, const BlockText& b, int channels) {
    Send(m, Format("~%02X1", m.address));
    if (Field(b, "Watchdog_On")) {
        for (int c = 0; c < channels; c++)
            Send(m, Format("~%02X5%c", m.address, '0' + c));
        Send(m, Format("~%02X31%02X", m.address, WatchdogUnits(Field(b, "Watchdog_Time"), 0)));
    } else {
        Send(m, Format("~%02X30%02X", m.address, 0));
    }
}

// The multi-channel analog outputs: the 7022's channels each with their
// range and slew rate, the 6024's range for the module; the watchdog.
void MultiOutput(modsim::Module& m, const BlockText& b, int menuId, const std::string& family) {
    const int mask = Field(b, "Channel_Mask");
    if (menuId == 2967) {
        for (int c = 0; c < 2; c++) {
            if (!(mask & (1 << c))) continue;
            const std::string n = "[" + std::to_string(c) + "]";
            const std::string reply = Send(m, Format("$%02X9%c", m.address, '0' + c));
            const char type = static_cast<char>('0' + Field(b, "Range" + n));
            const char slew = "0123456789ABCDE"[Field(b, "Slew_Rate" + n) % 15];
            if (reply.size() < 5 || reply[3] != type || reply[4] != slew)
                Send(m, Format("$%02X9%c%c%c", m.address, '0' + c, type, slew));
        }
        OutputsWatchdog7000(m, b, 2);
        return;
    }
    OutputConfiguration(m, b, Field(b, "Range"), Field(b, "Slew_Rate"));
    if (family == "XX03" || family == "TELV") {
        OutputsWatchdog7000(m, b, 4);
    } else if (family.empty()) {
        if (Field(b, "Watchdog_On")) {
            const std::string firmware = Send(m, Format("$%02XF", m.address));
            std::string codes;
            for (int c = 0; c < 4; c++) {
                int code = 0x800;
                if (mask & (1 << c)) {
                    const double v =
                        atof(b.Field("Watchdog_Value[" + std::to_string(c) + "]").c_str());
                    const int k = static_cast<int>(fabs(v) / 10 * 2047) & 0x7FF;
                    code = v >= 0 ? 0x800 + k : 0x800 - k;
                }
                codes += Format("%03X", code);
            }
            Send(m, Format("~%02X21%02X", m.address,
                           WatchdogUnits(Field(b, "Watchdog_Time"),
                                         firmware.size() > 4 && firmware[4] == '1')) +
                        codes);
        } else {
            Send(m, Format("~%02X2080800800800800", m.address));
        }
    }
}

// The multi-function modules: their master block, where it is the analog
// input, sets the range (the 6014's range code is its index + 8), and the
// 6016's channel mode and excitation; the other blocks set nothing.
void MultiFunction(modsim::Module& m, const BlockText& b, int menuId) {
    if (!Field(b, "IsMaster") || Field(b, "Module_Type") != 0) return;
    Configure(m, b, Field(b, "Range") + (menuId == 2989 ? 8 : 0));
    if (menuId != 2987) return;
    switch (Field(b, "Channel_Mask")) {
    case 1: Send(m, Format("$%02X30", m.address)); break;
    case 2: Send(m, Format("$%02X31", m.address)); break;
    case 3: Send(m, Format("$%02X332", m.address)); break;
    default: break;
    }
    const double excitation = atof(b.Field("Excitation").c_str());
    Send(m, Format("$%02X7%+07.3f", m.address, excitation));
    Send(m, Format("$%02X7%+07.3f", m.address, excitation));
}

// The counter and frequency module: mode and gate time, input type, the
// counter mode's gate mode, filter and widths, the TTL input's trigger
// levels, presets, alarms and running counters, the watchdog by model and
// family. 0 where what the start sends is not told (the 7080's watchdog-on
// command).
int Counter(modsim::Module& m, const BlockText& b, const std::string& family) {
    const int mode = Field(b, "Freq_Mode");
    const int format = (m.checksum ? 0x40 : 0) | (Field(b, "Freq_Gate") == 1 ? 0x04 : 0);
    const int held = (m.dataFormat & ~0x40) | (m.checksum ? 0x40 : 0);
    if (m.typeCode != 0x50 + mode || held != format)
        Send(m, Format("%%%02X%02X%02X%02X%02X", m.address, m.address, (0x50 + mode) & 0xFF,
                       Field(b, "Baud_Rate") + 3, format));
    Send(m, Format("$%02XB%1X", m.address, Field(b, "Input") & 0xF));
    // The widths in five digits in these families, four in the others.
    const bool five = family == "XX01" || family == "XX03" || family == "XX06" || family == "TELV";
    if (mode == 0) {
        Send(m, Format("$%02XA%1X", m.address, Field(b, "Gate_Mode") & 0xF));
        Send(m, Format("$%02X4%1X", m.address, Field(b, "Dig_Filter") & 0xF));
        Send(m, Format(five ? "$%02X0L%05d" : "$%02X0L%04d", m.address, Field(b, "Width_Low")));
        Send(m, Format(five ? "$%02X0H%05d" : "$%02X0H%04d", m.address, Field(b, "Width_High")));
    }
    if (Field(b, "Input") == 0) {
        Send(m, Format("$%02X1L%02d", m.address, Field(b, "Trig_Low")));
        Send(m, Format("$%02X1H%02d", m.address, Field(b, "Trig_High")));
    }
    if (mode == 0)
        for (int i = 0; i < 2; i++) {
            const std::string n = "[" + std::to_string(i) + "]";
            if (Field(b, "Load_Value" + n)) {
                Send(m, Format("@%02XP%1X%08lX", m.address, i,
                               strtoul(b.Field("Counter_Value" + n).c_str(), nullptr, 10)));
                Send(m, Format("$%02X6%1X", m.address, i));
            }
        }
    if (mode == 0)
        for (int i = 0; i < 2; i++) {
            const std::string n = "[" + std::to_string(i) + "]";
            if (Field(b, "Alarm_On" + n)) {
                Send(m, Format(i ? "@%02XSA%08lX" : "@%02XPA%08lX", m.address,
                               strtoul(b.Field("Alarm_Value" + n).c_str(), nullptr, 10)));
                Send(m, Format("@%02XEA%1X", m.address, i));
            } else {
                Send(m, Format("@%02XDA%1X", m.address, i));
            }
        }
    const int model = ModelNumber(m);
    if (model == 6080 && family.empty()) {
        Watchdog6000(m, b);
    } else if (model == 7080 && (family == "XX03" || family == "TELV")) {
        if (Field(b, "Watchdog_On")) return 0;
        Send(m, Format("~%02X1", m.address));
        Send(m, Format("~%02X30%02X", m.address, 0));
    }
    if (mode == 0)
        for (int i = 0; i < 2; i++) {
            Send(m, Format("$%02X5%1X0", m.address, i));
            if (Field(b, "Start_Counter[" + std::to_string(i) + "]"))
                Send(m, Format("$%02X5%1X1", m.address, i));
        }
    return 1;
}

// The thermistor module: type code 0, the scale, the channel enables, and
// for each channel in use its thermistor type where the
// module holds another, and its alarms. The scale and the alarm outputs the
// channels drive are in no field of the worksheet: a block loaded from one
// has Celsius and output 0.
void Thermistor(modsim::Module& m, const BlockText& b) {
    Send(m, Format("%%%02X%02X%02X%02X%02X", m.address, m.address, 0, Field(b, "Baud_Rate") + 3,
                   m.checksum ? 0x40 : 0x00));
    Send(m, Format("~%02XDC", m.address));
    Send(m, Format("$%02X5%02X", m.address, Field(b, "Channel_Mask") & 0xFF));
    for (int c : ChannelsInUse(b, 8)) {
        // Indices 0 to 12 are the codes 0x60 to 0x6C, the user-defined
        // types 13 to 20 the codes 0x70 to 0x77.
        const int index = atoi(Entry(b, "TC_Type", c).c_str());
        ChannelType(m, c, index <= 12 ? 0x60 + index : 0x70 + index - 13);
        if (atoi(Entry(b, "Alarm_On", c).c_str())) {
            const char* kind = atoi(Entry(b, "Alarm_Latched", c).c_str()) ? "LO" : "MO";
            Send(m, Format("@%02XHI%+07.2fC%01X%s%01X", m.address,
                           atof(Entry(b, "Alarm_High", c).c_str()), c, kind, 0));
            Send(m, Format("@%02XLO%+07.2fC%01X%s%01X", m.address,
                           atof(Entry(b, "Alarm_Low", c).c_str()), c, kind, 0));
        } else {
            Send(m, Format("@%02XDHC%01X", m.address, c));
            Send(m, Format("@%02XDLC%01X", m.address, c));
        }
    }
}

// The alarm input types (a reading, two alarm outputs, a digital input, an
// event counter): range, alarm mode and limits, the watchdog by the model.
void AlarmInput(modsim::Module& m, const BlockText& b, int menuId, const std::string& family) {
    Configure(m, b, Field(b, "Range"));
    if (Field(b, "Alarm_On")) {
        const char mode = Field(b, "Alarm_Latched") ? '2' : '1';
        if (m.alarm.mode != mode) Send(m, Format("@%02XEA%c", m.address, mode == '2' ? 'L' : 'M'));
        const double high = atof(b.Field("Alarm_High").c_str());
        const double low = atof(b.Field("Alarm_Low").c_str());
        Send(m, Format("@%02XHI%+08.3f", m.address, high));
        Send(m, Format("@%02XLO%+08.3f", m.address, low));
    } else if (m.alarm.mode != '0') {
        Send(m, Format("@%02XDA", m.address));
    }
    const int model = ModelNumber(m);
    const int series = menuId == 2952 ? 12 : 11;
    if (model == 6000 + series)
        Watchdog6000(m, b);
    else if (model == 7000 + series || (menuId != 2952 && family == "TELV"))
        Watchdog7000(m, b);
}

// The digital input blocks of modules that also have outputs: in the family
// TELV, the 7000-series model of the type sets up the module's watchdog.
void DigitalInput(modsim::Module& m, const BlockText& b, int watchdogModel,
                  const std::string& family) {
    if (family == "TELV" && ModelNumber(m) == watchdogModel) Watchdog7000(m, b);
}

} // namespace

int Covered(int menuId) {
    switch (menuId) {
    case 2950: // ND6011
    case 2951: // ND6011P
    case 2952: // ND6012
    case 2955: // ND6018
    case 2956: // ND6018P
    case 2958: // ND6050I
    case 2976: // ND6044I
    case 2996: // ND6055I
    case 2954: // ND6017
    case 2953: // ND6013
    case 2970: // ND6033
    case 2988: // ND6015
    case 2992: // ND6019
    case 2959: // ND6050O
    case 2997: // ND6055O
    case 2977: // ND6044O
    case 2981: // ND6067
    case 2971: // ND6063
    case 2991: // ND6005
    case 2965: // ND6080
    case 2989: // ND6014
    case 2987: // ND6016
    case 2957: // ND6021
    case 2967: // ND6022
    case 2968: // ND6024
    case 2979: // ND6042O
    case 2980: // ND6043O
    case 2993: // ND6757O
    case 2962: // ND6060O
    case 2964: // ND6065O
    case 2974: // ND6056
    case 2995: // ND6005I
    case 2969: // ND6024I
    case 2978: // ND6041I
    case 2972: // ND6053
    case 2973: // ND6054
    case 2994: // ND6751
    case 2960: // ND6052
    case 2961: // ND6060I
    case 2990: // ND6063I
    case 2963: // ND6065I
        return 1;
    default: return 0;
    }
}

std::map<std::string, std::string>
ExpectedSettings(const Scenario& s, const RunRecord& r,
                 const std::map<std::string, modsim::Module>& before) {
    std::map<std::string, std::string> out;
    const WorksheetText w = WorksheetText::Parse(s.worksheet);
    const std::string family = FamilyName(s.family);
    for (const ModulePlan& plan : r.modules) {
        char key[16];
        snprintf(key, sizeof key, "COM%d:%02X", plan.port, plan.address);
        auto it = before.find(key);
        if (it == before.end()) continue;
        modsim::Module m = it->second;
        bool covered = true;
        for (size_t b = 0; b < r.blockNames.size() && b < w.blocks.size(); b++) {
            bool ours = false;
            for (const std::string& name : plan.blocks)
                ours = ours || name == r.blockNames[b];
            if (!ours) continue;
            const int menu = r.menuIds[b];
            const BlockText& text = w.blocks[b];
            // The field that holds the type or range of the block's type;
            // a block without it is not worked out.
            const char* range = menu == 2950 || menu == 2951 || menu == 2952 || menu == 2954
                                    ? "Range"
                                : menu == 2955 || menu == 2956                 ? "TC_Type"
                                : menu == 2992                                 ? "TC_Type"
                                : menu == 2953 || menu == 2970                 ? "RTD_Type"
                                : menu == 2988                                 ? "RTD_Type"
                                : menu == 2957 || menu == 2967 || menu == 2968 ? "Range"
                                : menu == 2989 || menu == 2987                 ? "Module_Type"
                                : menu == 2965                                 ? "Freq_Mode"
                                : menu == 2991                                 ? "TC_Type"
                                                                               : "Channel_Mask";
            if (!Covered(menu) || Entry(text, range, 0).empty()) {
                covered = false;
                break;
            }
            switch (menu) {
            case 2950:
            case 2951:
            case 2952: AlarmInput(m, text, menu, family); break;
            case 2955:
            case 2956: Configure(m, text, Field(text, "TC_Type")); break;
            case 2954:
                // One range for the module, every channel enabled.
                Configure(m, text, Field(text, "Range"));
                if (m.channelEnable != 0xFF) Send(m, Format("$%02X5FF", m.address));
                break;
            case 2953:
            case 2970: Configure(m, text, Field(text, "RTD_Type")); break;
            case 2988:
                // The module's type 0, then each channel's sensor.
                Send(m, Format("%%%02X%02X%02X%02X%02X", m.address, m.address, 0,
                               Field(text, "Baud_Rate") + 3, m.checksum ? 0x40 : 0x00));
                for (int c : ChannelsInUse(text, 16))
                    ChannelType(m, c, atoi(Entry(text, "RTD_Type", c).c_str()));
                break;
            case 2992:
                // Each channel's input type; a code the module holds that
                // counts as the block's index stays.
                for (int c : ChannelsInUse(text, 8)) {
                    const int index = atoi(Entry(text, "TC_Type", c).c_str());
                    if (UniversalIndex(m.channelTypes[c]) != index)
                        ChannelType(m, c, UniversalCode(index));
                }
                break;
            case 2959:
            case 2997:
            case 2977:
            case 2981:
            case 2971:
            case 2979:
            case 2980:
            case 2993:
            case 2962:
            case 2964:
            case 2974: DigitalOutput(m, text, menu, family); break;
            case 2957: {
                int inputs = 0;
                while (inputs < 16 && !text.Input(inputs).empty())
                    inputs++;
                // The model of the last channel's module.
                int lastModel = 0;
                const int last = Field(text, "Module_Address[" + std::to_string(inputs - 1) + "]");
                for (const ModulePlan& other : r.modules)
                    if (other.port == plan.port && other.address == last)
                        lastModel = atoi(other.model.substr(0, 5).c_str());
                SingleOutput(m, text, inputs, lastModel, family);
                break;
            }
            case 2967:
            case 2968: MultiOutput(m, text, menu, family); break;
            case 2989:
            case 2987: MultiFunction(m, text, menu); break;
            case 2965: covered = Counter(m, text, family) != 0; break;
            case 2991: Thermistor(m, text); break;
            case 2995:
                // The thermistor module's digital block: its watchdog in
                // TELV, the 7005 only.
                if (family == "TELV" && ModelNumber(m) == 7005) Watchdog7000(m, text);
                break;
            case 2958: DigitalInput(m, text, 7050, family); break;
            case 2976: DigitalInput(m, text, 7044, family); break;
            case 2996: DigitalInput(m, text, 7055, family); break;
            default: break; // the inputs of relay and input-only modules: nothing is set
            }
        }
        if (covered) out[key] = SettingsText(m);
    }
    return out;
}

} // namespace sim
