// Models and their command tables.
//
// Every model answers the common commands (name, firmware, configuration); a model's own table,
// searched first, adds what only that model does. A new command is one handler and one row.
//
// Reply layouts of the common commands and the shared handlers:
//   "$AAM"   "!AA" and the module's name: the name it was given (Module::name) or its model text
//            ("!017018", "!037011D"); a profile with the model "" and no name refuses it
//   "$AAF"   "!AA" and the firmware version
//   "$AA2"   "!AA" TT CC FF: type code, baud code, data format (0x40: checksums)
//   "#AA"    ">" and every channel's reading; "#AAN" channel N's alone. A reading is a sign and
//            six characters in the channel's reading format (ReadingFormat: by the type code where
//            the profile has formats by range), the point where the range's format puts it
//            whatever the value ("+0025.3" for type K); a thermocouple or RTD channel outside the
//            range of its type code (TemperatureRange) reads "+9999" above it and "-0000" below it,
//            five characters in its place among the seven-character readings
//   "@AARE"  "!AA" and the event count (16 bits) in five decimal digits
//   "$AA6"   digital modules: "!" and the data, no address ("!0F0000"; ":short" "!0F00")
#include "modsim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modsim {

namespace {

std::string Ack(int address) {
    char text[8];
    snprintf(text, sizeof text, "!%02X", address & 0xFF);
    return text;
}

int ReadHexByte(const std::string& s, size_t at, unsigned char* out) {
    if (at + 2 > s.size()) return 0;
    int hi = HexDigit(s[at]);
    int lo = HexDigit(s[at + 1]);
    if (hi < 0 || lo < 0) return 0;
    *out = static_cast<unsigned char>(hi * 16 + lo);
    return 1;
}

// "$AA2": "!AATTCCFF": address, type code, baud code, data format (0x40: checksums).
int ReadConfiguration(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    char text[16];
    unsigned format = (m.dataFormat & ~0x40u) | (m.checksum ? 0x40u : 0u);
    snprintf(text, sizeof text, "!%02X%02X%02X%02X", m.address & 0xFF, m.typeCode, m.baudCode,
             format & 0xFF);
    reply = text;
    return 1;
}

// "$AAM": "!AA" and the module's name ("!037011D"): the one it was given, else its model
// text; a module without either does not know the command.
int ReadName(Module& m, const Command& c, std::string& reply) {
    const std::string name = m.name.empty() ? std::string(m.profile->model) : m.name;
    if (!c.args.empty() || name.empty()) return 0;
    reply = Ack(m.address) + name;
    return 1;
}

// "$AAF": "!AA" and the firmware version.
int ReadFirmware(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    reply = Ack(m.address) + m.profile->firmware;
    return 1;
}

// "%AANNTTCCFF": new address, type code, baud code, data format; answered "!AA". The module
// keeps its address (a move to another address is refused) and its checksum mode, which a real
// module changes only at its next power-up; the type code, baud code and the other format bits
// are taken at once.
int SetConfiguration(Module& m, const Command& c, std::string& reply) {
    unsigned char bytes[4];
    if (c.args.size() != 8) return 0;
    for (int i = 0; i < 4; ++i)
        if (!ReadHexByte(c.args, 2 * i, &bytes[i])) return 0;
    if (bytes[0] != m.address) return 0;
    if (bytes[2] < 3 || bytes[2] > 10) return 0;
    m.typeCode = bytes[1];
    m.baudCode = bytes[2];
    m.dataFormat = static_cast<unsigned char>(bytes[3] & ~0x40);
    m.writes.push_back(c.text);
    reply = Ack(m.address);
    return 1;
}

int ParseHexDigits(const std::string& text, size_t count, unsigned* out) {
    if (text.size() != count) return 0;
    unsigned v = 0;
    for (char ch : text) {
        int d = HexDigit(ch);
        if (d < 0) return 0;
        v = v * 16 + static_cast<unsigned>(d);
    }
    *out = v;
    return 1;
}

std::string Printf(const char* format, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0,
                   unsigned e = 0) {
    char text[64];
    snprintf(text, sizeof text, format, a, b, c, d, e);
    return text;
}

// "$AA6" in the layouts of the module series: four data characters, then
// two zeros unless the module answers in the short form.
std::string Image(const Module& m, const std::string& data) {
    return "!" + data + (m.shortForm ? "" : "00");
}
int ReadDigital8(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    reply = Image(m, Printf("%02X%02X", m.digitalOutputs & 0xFF, m.digitalInputs & 0xFF));
    return 1;
}
int ReadDigital6052(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    reply = Image(m, Printf("%02X00", m.digitalInputs & 0xFF));
    return 1;
}
int ReadDigital16(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    reply = Image(m, Printf("%04X", m.digitalInputs & 0xFFFF));
    return 1;
}
// "#AA00DD": the output byte, answered ">".
int WriteDigital8(Module& m, const Command& c, std::string& reply) {
    unsigned v;
    if (!ParseHexDigits(c.args, 2, &v)) return 0;
    m.digitalOutputs = v;
    m.writes.push_back(c.text);
    reply = ">";
    return 1;
}
// "@AAN" (four lines) and "@AADDDD" (sixteen), answered ">".
int WriteDigitalAt(Module& m, const Command& c, std::string& reply) {
    unsigned v;
    if (!ParseHexDigits(c.args, 1, &v) && !ParseHexDigits(c.args, 4, &v)) return 0;
    m.digitalOutputs = v;
    m.writes.push_back(c.text);
    reply = ">";
    return 1;
}
// "#AATDDDD" (sixteen lines) and "#AATDDDDDD" (three bytes, the first byte
// first), answered ">".
int WriteDigitalT(Module& m, const Command& c, std::string& reply) {
    unsigned v;
    if (ParseHexDigits(c.args, 4, &v)) {
        m.digitalOutputs = v;
    } else if (ParseHexDigits(c.args, 6, &v)) {
        m.digitalOutputs = (v >> 16) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
    } else {
        return 0;
    }
    m.writes.push_back(c.text);
    reply = ">";
    return 1;
}

// The module's own output watchdog, in the commands of both module series;
// each is answered "!AA" and noted among the writes.
//   "~AA1"          the host watchdog status is cleared (7000 series)
//   "~AA21TT<safe>" on, time-out TT, with the safe value (6000 series)
//   "~AA20<...>"    off (6000 series)
//   "~AA31TT"       on, time-out TT (7000 series)
//   "~AA30TT"       off (7000 series)
//   "~AA5<...>"     the safe value: the outputs as they are ("S"), or given
int WatchdogCommand(Module& m, const Command& c, std::string& reply) {
    const std::string& b = c.body;
    unsigned char t = 0;
    if (b == "1") {
        // status cleared; the settings stay
    } else if (b.compare(0, 2, "21") == 0 && ReadHexByte(b, 2, &t)) {
        m.watchdog.enabled = 1;
        m.watchdog.timeoutTenths = t;
        m.watchdog.safeValue = b.substr(4);
    } else if (b.compare(0, 2, "31") == 0 && b.size() == 4 && ReadHexByte(b, 2, &t)) {
        m.watchdog.enabled = 1;
        m.watchdog.timeoutTenths = t;
    } else if (b.compare(0, 2, "20") == 0 || (b.compare(0, 2, "30") == 0 && b.size() == 4)) {
        m.watchdog.enabled = 0;
    } else if (b.compare(0, 1, "5") == 0) {
        m.watchdog.safeValue = b.substr(1);
    } else {
        return 0;
    }
    m.writes.push_back(c.text);
    reply = Ack(m.address);
    return 1;
}

const CommandEntry kAnalogInputCommands[] = {
    {'#', "", ReadAnalog},
    {0, nullptr, nullptr},
};
const CommandEntry kDigital16InCommands[] = {
    {'$', "6", ReadDigital16},
    {0, nullptr, nullptr},
};
const CommandEntry kDigital8Commands[] = {
    {'$', "6", ReadDigital8},
    {'#', "00", WriteDigital8},
    {0, nullptr, nullptr},
};
const CommandEntry k6063Commands[] = {
    {'$', "6", ReadDigital8},
    {'#', "00", WriteDigital8},
    {'@', "", WriteDigitalAt},
    {0, nullptr, nullptr},
};
// The safe value of a 7000-series module's watchdog goes out as the low
// output byte ("#AA00DD").
const CommandEntry kDigital16OutCommands[] = {
    {'@', "", WriteDigitalAt},
    {'#', "00", WriteDigital8},
    {0, nullptr, nullptr},
};
const CommandEntry k6052Commands[] = {
    {'$', "6", ReadDigital6052},
    {0, nullptr, nullptr},
};
const CommandEntry k6056Commands[] = {
    {'#', "T", WriteDigitalT},
    {0, nullptr, nullptr},
};

// Temperature ranges of the thermocouple and RTD type codes, from the range tables of the
// block types that serve the models.
// The thermocouple and universal input modules (6018, 6019 and their series; the ND6019 input
// type table).
const TemperatureRange kThermocoupleRanges[] = {
    {0x0E, -210, 760}, {0x0F, -270, 1372}, {0x10, -270, 400}, {0x11, -270, 1000},
    {0x12, 0, 1768},   {0x13, 0, 1768},    {0x14, 0, 1820},   {0x15, -270, 1300},
    {0x16, 0, 2320},   {0x17, -200, 800},  {0x18, -200, 100}, {-1, 0, 0},
};
// The analog input modules with alarm outputs (6011 and its series; the ranges of the ND6011
// range texts, type C 0 to 2320 as its text says, not the limits' clamp bounds of type N).
const TemperatureRange kAlarmInputRanges[] = {
    {0x0E, 0, 760},    {0x0F, 0, 1000},   {0x10, -100, 400}, {0x11, 0, 1000},
    {0x12, 500, 1750}, {0x13, 500, 1750}, {0x14, 500, 1800}, {0x15, -270, 1300},
    {0x16, 0, 2320},   {0x17, -200, 800}, {0x18, -200, 100}, {-1, 0, 0},
};
// The three-channel RTD modules 6013 and 6033, and the six-channel 6015 (ND6013, ND6033 and
// ND6015 sensor type lists).
const TemperatureRange k6013Ranges[] = {
    {0x20, -100, 100}, {0x21, 0, 100}, {0x22, 0, 200}, {0x23, 0, 600},
    {0x24, -100, 100}, {0x25, 0, 100}, {0x26, 0, 200}, {0x27, 0, 600},
    {0x28, 0, 100},    {0x29, 0, 100}, {-1, 0, 0},
};
const TemperatureRange k6033Ranges[] = {
    {0x20, -100, 100}, {0x21, 0, 100}, {0x22, 0, 200},    {0x23, 0, 600},
    {0x24, -100, 100}, {0x25, 0, 100}, {0x26, 0, 200},    {0x27, 0, 600},
    {0x28, -80, 100},  {0x29, 0, 100}, {0x2A, -200, 600}, {-1, 0, 0},
};
const TemperatureRange k6015Ranges[] = {
    {0x20, -50, 150}, {0x21, 0, 100},   {0x22, 0, 200},   {0x23, 0, 400}, {0x24, -200, 200},
    {0x25, -50, 150}, {0x26, 0, 100},   {0x27, 0, 200},   {0x28, 0, 400}, {0x29, -200, 200},
    {0x2A, -40, 160}, {0x2B, -30, 120}, {0x2C, -80, 100}, {0x2D, 0, 100}, {-1, 0, 0},
};

// The reading formats of the voltage, current and thermocouple type codes (the limit formats
// of the ND6011 and ND6012 range tables, which are the modules' reading formats): as many
// decimals as the range's full scale leaves room for, "+2.5000" in the +/-2.5 V range, "+10.000"
// in the +/-10 V range, "+1372.0" for type K, "+760.00" for type J.
const RangeFormat kRangeFormats[] = {
    {0x00, "%+07.3f"}, {0x01, "%+07.3f"}, {0x02, "%+07.2f"}, {0x03, "%+07.2f"}, {0x04, "%+07.4f"},
    {0x05, "%+07.4f"}, {0x06, "%+07.3f"}, {0x08, "%+07.3f"}, {0x09, "%+07.4f"}, {0x0A, "%+07.4f"},
    {0x0B, "%+07.2f"}, {0x0C, "%+07.2f"}, {0x0D, "%+07.3f"}, {0x0E, "%+07.2f"}, {0x0F, "%+07.1f"},
    {0x10, "%+07.2f"}, {0x11, "%+07.1f"}, {0x12, "%+07.1f"}, {0x13, "%+07.1f"}, {0x14, "%+07.1f"},
    {0x15, "%+07.1f"}, {0x16, "%+07.1f"}, {0x17, "%+07.2f"}, {0x18, "%+07.2f"}, {-1, nullptr},
};

// Type codes and formats are the modules' power-on defaults; analog values are sent in
// engineering units.
const Profile kProfiles[] = {
    // analog inputs
    {"6005", "A1.0", 0x00, 0x00, 8, "%+07.2f", k6005Commands, 0x60},
    {"7005", "A2.0", 0x00, 0x00, 8, "%+07.2f", k6005Commands, 0x60},
    {"6011", "A1.0", 0x0E, 0x00, 1, "%+07.2f", kAlarmInputCommands, 0, kAlarmInputRanges, 0,
     kRangeFormats},
    {"6012", "A1.0", 0x08, 0x00, 1, "%+07.3f", kAlarmInputCommands, 0, nullptr, 0, kRangeFormats},
    {"4011", "A1.0", 0x0E, 0x00, 1, "%+07.2f", kAlarmInputCommands, 0, kAlarmInputRanges, 0,
     kRangeFormats},
    {"4012", "A1.0", 0x08, 0x00, 1, "%+07.3f", kAlarmInputCommands, 0, nullptr, 0, kRangeFormats},
    {"6013", "A1.0", 0x20, 0x00, 3, "%+07.2f", kAnalogInputCommands, 0, k6013Ranges},
    {"7013", "A2.0", 0x20, 0x00, 1, "%+07.2f", kAnalogInputCommands, 0, k6013Ranges},
    {"6014", "A1.0", 0x08, 0x00, 1, "%+07.3f", k6014Commands},
    {"6015", "A1.0", 0x20, 0x00, 6, "%+07.2f", k6015Commands, 0x20, k6015Ranges, 1},
    {"7015", "A2.0", 0x20, 0x00, 6, "%+07.2f", k6015Commands, 0x20, k6015Ranges, 1},
    {"6016", "A1.0", 0x00, 0x00, 2, "%+07.3f", k6016Commands},
    {"6017", "A1.0", 0x08, 0x00, 8, "%+07.3f", k6017Commands, 0, nullptr, 0, kRangeFormats},
    {"6018", "A1.0", 0x0E, 0x00, 8, "%+07.2f", kAnalogInputCommands, 0, kThermocoupleRanges, 0,
     kRangeFormats},
    {"6019", "A1.0", 0x00, 0x00, 8, "%+07.2f", k6019Commands, 0, kThermocoupleRanges, 1,
     kRangeFormats},
    {"7019", "A2.0", 0x00, 0x00, 8, "%+07.2f", k6019Commands, 0, kThermocoupleRanges, 1,
     kRangeFormats},
    {"6033", "A1.0", 0x20, 0x00, 3, "%+07.2f", kAnalogInputCommands, 0, k6033Ranges},
    {"7033", "A2.0", 0x20, 0x00, 3, "%+07.2f", kAnalogInputCommands, 0, k6033Ranges},
    {"7011", "A2.0", 0x0E, 0x00, 1, "%+07.2f", kAlarmInputCommands, 0, kAlarmInputRanges, 0,
     kRangeFormats},
    {"7012", "A2.0", 0x08, 0x00, 1, "%+07.3f", kAlarmInputCommands, 0, nullptr, 0, kRangeFormats},
    {"7014", "A2.0", 0x08, 0x00, 1, "%+07.3f", kAlarmInputCommands},
    {"8014", "A2.0", 0x08, 0x00, 1, "%+07.3f", kAlarmInputCommands},
    {"7017", "A2.0", 0x08, 0x00, 8, "%+07.3f", k6017Commands, 0, nullptr, 0, kRangeFormats},
    {"7018", "A2.0", 0x0E, 0x00, 8, "%+07.2f", kAnalogInputCommands, 0, kThermocoupleRanges, 0,
     kRangeFormats},
    // analog outputs
    {"6021", "A1.0", 0x30, 0x00, 0, nullptr, kAnalogOutput1Commands},
    {"4021", "A1.0", 0x30, 0x00, 0, nullptr, kAnalogOutput1Commands},
    {"7021", "A2.0", 0x30, 0x00, 0, nullptr, kAnalogOutput1Commands},
    {"8021", "A2.0", 0x30, 0x00, 0, nullptr, kAnalogOutput1Commands},
    {"7022", "A2.0", 0x30, 0x00, 0, nullptr, kAnalogOutput7022Commands},
    {"6024", "A1.0", 0x33, 0x00, 0, nullptr, kAnalogOutput4Commands},
    {"4024", "A1.0", 0x33, 0x00, 0, nullptr, kAnalogOutput4Commands},
    {"7024", "A2.0", 0x33, 0x00, 0, nullptr, kAnalogOutput4Commands},
    {"8024", "A2.0", 0x33, 0x00, 0, nullptr, kAnalogOutput4Commands},
    // digital inputs and outputs, relays
    {"6041", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"6042", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"6043", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"6044", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6050", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6052", "A1.0", 0x40, 0x00, 0, nullptr, k6052Commands},
    {"6053", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"6054", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"6055", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6056", "A1.0", 0x40, 0x00, 0, nullptr, k6056Commands},
    {"6058", "A1.0", 0x40, 0x00, 0, nullptr, k6058Commands},
    {"6060", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6063", "A1.0", 0x40, 0x00, 0, nullptr, k6063Commands},
    {"6065", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6067", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"6751", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"6757", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"4050", "A1.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"4053", "A1.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"7041", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"7042", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"7043", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"7044", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7050", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7053", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"7055", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7060", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7063", "A2.0", 0x40, 0x00, 0, nullptr, k6063Commands},
    {"7065", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7067", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"7751", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"7757", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    {"8067", "A2.0", 0x40, 0x00, 0, nullptr, kDigital8Commands},
    {"87051", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16InCommands},
    {"87057", "A2.0", 0x40, 0x00, 0, nullptr, kDigital16OutCommands},
    // counter and frequency
    {"6080", "A1.0", 0x50, 0x00, 0, nullptr, kCounterCommands},
    {"4080", "A1.0", 0x50, 0x00, 0, nullptr, kCounterCommands},
    {"7080", "A2.0", 0x50, 0x00, 0, nullptr, kCounterCommands},
    {"8080", "A2.0", 0x50, 0x00, 0, nullptr, kCounterCommands},
};

} // namespace

// "@AARE": "!AA" and the event count in five decimal digits ("!0101234"). The counter has 16
// bits: a count set to -1 reads 65535.
int ReadEvents(Module& m, const Command& c, std::string& reply) {
    if (!c.args.empty()) return 0;
    char text[32];
    snprintf(text, sizeof text, "!%02X%05u", m.address & 0xFF,
             static_cast<unsigned>(m.events) & 0xFFFFu);
    reply = text;
    return 1;
}

const char* ReadingFormat(const Module& m, int channel) {
    const Profile& p = *m.profile;
    int code = m.typeCode;
    if (p.typePerChannel && channel >= 0 && channel < kMaxChannels) code = m.channelTypes[channel];
    for (const RangeFormat* f = p.formats; f && f->code >= 0; ++f)
        if (f->code == code) return f->format;
    return p.analogFormat ? p.analogFormat : "%+07.2f";
}

int ChannelTemperatureRange(const Module& m, int channel, double* low, double* high) {
    const Profile& p = *m.profile;
    if (channel < 0 || channel >= kMaxChannels) return 0;
    int code = p.typePerChannel ? m.channelTypes[channel] : m.typeCode;
    for (const TemperatureRange* r = p.temperatures; r && r->code >= 0; ++r) {
        if (r->code != code) continue;
        *low = r->low;
        *high = r->high;
        return 1;
    }
    return 0;
}

std::string ChannelReading(const Module& m, int channel, double timeS) {
    double value = m.Channel(channel, timeS);
    double low = 0.0;
    double high = 0.0;
    if (ChannelTemperatureRange(m, channel, &low, &high)) {
        if (!(value <= high)) return "+9999"; // above the range, an open sensor (NaN) among them
        if (value < low) return "-0000";
    }
    return EngineeringValue(ReadingFormat(m, channel), value);
}

// "#AA": all analog inputs, ">" followed by each reading; "#AAN": channel N alone.
int ReadAnalog(Module& m, const Command& c, std::string& reply) {
    const Profile& p = *m.profile;
    int first = 0;
    int count = p.analogInputs;
    if (!c.args.empty()) {
        if (c.args.size() != 1) return 0;
        first = HexDigit(c.args[0]);
        if (first < 0 || first >= p.analogInputs) return 0;
        count = 1;
    }
    if (count <= 0) return 0;
    reply = ">";
    for (int ch = first; ch < first + count; ++ch)
        reply += ChannelReading(m, ch, c.timeS);
    return 1;
}

std::string EngineeringValue(const char* format, double value) {
    const char* point = strchr(format, '.');
    int decimals = point ? atoi(point + 1) : 0;
    if (decimals < 0 || decimals > 5) decimals = 0;
    // The largest magnitude that six characters behind the sign hold, the point among them
    // where there are decimals: 999.99 with two.
    const double largest = (std::pow(10.0, decimals ? 5 : 6) - 1.0) / std::pow(10.0, decimals);
    if (!(value <= largest)) value = largest;
    if (value < -largest) value = -largest;
    char text[32] = "";
    snprintf(text, sizeof text, "%+07.*f", decimals, value);
    // A value just below the largest that rounds up past it.
    if (strlen(text) > 7)
        snprintf(text, sizeof text, "%+07.*f", decimals, value < 0 ? -largest : largest);
    return text;
}

const CommandEntry kCommonCommands[] = {
    {'$', "2", ReadConfiguration}, {'$', "M", ReadName},       {'$', "F", ReadFirmware},
    {'%', "", SetConfiguration},   {'~', "", WatchdogCommand}, {0, nullptr, nullptr},
};

const Profile* Profiles(size_t* count) {
    if (count) *count = sizeof kProfiles / sizeof kProfiles[0];
    return kProfiles;
}

const Profile* FindProfile(const std::string& model) {
    for (const Profile& p : kProfiles)
        if (model == p.model) return &p;
    return nullptr;
}

unsigned char BaudCode(int baud) {
    switch (baud) {
    case 1200: return 3;
    case 2400: return 4;
    case 4800: return 5;
    case 9600: return 6;
    case 19200: return 7;
    case 38400: return 8;
    default: return 0;
    }
}

} // namespace modsim
