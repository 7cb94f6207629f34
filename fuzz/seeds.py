#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets that take text: the replies
as the modules' manuals show them (replies), each of them on the line, plain
and with its checksum (framing), the driver INI files the tests use (ports)
and the host's INI file and paths the installer's tests use (installer).
The worksheet target's seeds come from the target itself
(TELVIO_FUZZ_SEEDS=DIR fuzz_worksheet) and from examples/.

    fuzz/seeds.py            rewrites fuzz/corpus/{replies,framing,ports,installer}

Every input's layout is described at the top of its target's source."""
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))

# The families in the order of the plug-in's tables.
DEFAULT, XX01, XX04, XX03, XX05, XX06, TELV = range(7)

# The kinds as the replies target numbers them (fuzz/replies.cpp, kKinds).
KINDS = [
    "SCAN_AI_READ", "SCAN_AO_WRITE", "SCAN_DI_READ", "SCAN_DO_WRITE", "SCAN_DI_READ_6052",
    "SCAN_DI16_READ", "SCAN_DIO_READ", "SCAN_EVENT_READ", "SCAN_COUNTER_READ_6080",
    "SCAN_DI_READ_6080", "SCAN_DO_WRITE_6056", "SCAN_DIO_READ_6058", "SCAN_DO_WRITE_6058",
    "SCAN_DI_READ_6024DI", "SCAN_EXCITATION_WRITE_6016", "SCAN_DO1_WRITE_6016", "SCAN_DO0_WRITE",
    "SCAN_EVENT_READ_6016", "SCAN_AO_WRITE_6024", "SCAN_DO1_WRITE16", "SCAN_EVENT_READ_6014",
    "SCAN_DI16_READ_6041I", "SCAN_DO16_WRITE_6042O", "SCAN_DO16_WRITE", "SCAN_DO4_WRITE_6063",
    "SCAN_DI_READ_6005I", "REPLY_CONFIGURATION", "REPLY_CHANNEL_TYPE", "REPLY_CHANNEL_ENABLE",
    "REPLY_OUTPUT_TYPE", "REPLY_COUNTER_SETTING", "REPLY_COUNTER_FILTER", "REPLY_COUNTER_WIDTH",
    "REPLY_COUNTER_TRIGGER", "REPLY_COUNTER_VALUE", "REPLY_ACK", "REPLY_ACK_OUTPUT",
    "REPLY_REFUSED", "REPLY_MODEL", "REPLY_FIRMWARE", "REPLY_ALARM_LIMIT",
]

ACK_OUTPUT = ["SCAN_AO_WRITE", "SCAN_DO_WRITE", "SCAN_DO_WRITE_6056", "SCAN_DO_WRITE_6058",
              "SCAN_DO16_WRITE_6042O", "SCAN_DO16_WRITE", "SCAN_DO4_WRITE_6063",
              "SCAN_AO_WRITE_6024", "REPLY_ACK_OUTPUT"]
ACK = ["SCAN_EXCITATION_WRITE_6016", "SCAN_DO1_WRITE_6016", "SCAN_DO0_WRITE", "SCAN_DO1_WRITE16",
       "REPLY_ACK"]
IMAGES = ["SCAN_DI_READ", "SCAN_DI_READ_6052", "SCAN_DI16_READ", "SCAN_DI16_READ_6041I"]
EVENTS = ["SCAN_EVENT_READ", "SCAN_EVENT_READ_6016", "SCAN_EVENT_READ_6014"]

# (replies, kinds, channel, family): the replies as the manuals show them,
# and the requests they answer. The address is the one each reply names.
REPLIES = [
    ([">+025.30", ">-05.133", ">+1.4567", ">+02.513", ">+0025.3", ">-0000.5", ">+9999", ">-0000"],
     ["SCAN_AI_READ"], 0, TELV),
    ([">+025.30-05.133+1.4567", ">+0025.3+9999-0000-0000.5"], ["SCAN_AI_READ"], -1, TELV),
    (["!01+2.5000", "!01+10.000", "!06+01.500", "!01+1.2345"], ["REPLY_ALARM_LIMIT"], -1, TELV),
    (["!0100001", "!0210100", "!0620301"], ["SCAN_DIO_READ"], -1, TELV),
    (["!0101234", "!0612345", "!0832011"], EVENTS, -1, TELV),
    (["!01C0R09"], ["REPLY_CHANNEL_TYPE"], 0, TELV),
    (["!01C3R0B"], ["REPLY_CHANNEL_TYPE"], 3, TELV),
    (["!01A5", "!01F0"], ["REPLY_CHANNEL_ENABLE"], -1, TELV),
    (["!0110"], ["REPLY_OUTPUT_TYPE"], -1, TELV),
    (["!017018", "!0187017", "!037011D", "!018017SC", "!019060M", "!01TANK1", "!0B7017-1",
      "!0A12AB"], ["REPLY_MODEL"], -1, TELV),
    (["!01A2.0", "!01B1.0", "!30A2.10"], ["REPLY_FIRMWARE"], -1, TELV),
    (["!45050600", "!30400600", "!01500600"], ["REPLY_CONFIGURATION"], -1, TELV),
    (["!01"], ACK, -1, TELV),
    (["!01"], ["SCAN_AO_WRITE_6024"], -1, XX01),
    (["?02"], ["REPLY_REFUSED"], -1, TELV),
    ([">"], ACK_OUTPUT, -1, TELV),
    (["!0F0000", "!112200", "!BEDE00"], IMAGES, -1, TELV),
    (["!0F01020304"], ["SCAN_DIO_READ_6058"], -1, TELV),
    ([">000002FE", ">0000001E"], ["SCAN_COUNTER_READ_6080"], 0, TELV),
    ([">0000065535", ">0000001234"], ["SCAN_COUNTER_READ_6080"], 1, DEFAULT),
    (["!0100000", "!0530000"], ["SCAN_DI_READ_6080"], -1, TELV),
    (["!01A"], ["SCAN_DI_READ_6024DI"], -1, TELV),
    (["!0133"], ["SCAN_DI_READ_6005I"], -1, TELV),
    (["!030", "!011", "!032", "!301"], ["REPLY_COUNTER_SETTING"], -1, TELV),
    (["!030", "!021"], ["REPLY_COUNTER_FILTER"], -1, TELV),
    (["!0100002", "!1300020", "!0201000"], ["REPLY_COUNTER_WIDTH"], -1, TELV),
    (["!300010"], ["REPLY_COUNTER_WIDTH"], -1, DEFAULT),
    (["!0124", "!0108", "!1330"], ["REPLY_COUNTER_TRIGGER"], -1, TELV),
    (["!12000000FF", "!120000FFFF", "!0100000000"], ["REPLY_COUNTER_VALUE"], -1, TELV),
]


def address_of(reply):
    """The address a reply names: the two digits after '!' or '?' (none: 1)."""
    if reply[0] in "!?" and len(reply) >= 3:
        try:
            return int(reply[1:3], 16)
        except ValueError:
            pass
    return 1


def checksum(text):
    return "%02X" % (sum(text.encode("latin-1")) & 0xFF)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fresh(name):
    folder = os.path.join(ROOT, "corpus", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def replies_and_framing():
    replies, framing = fresh("replies"), fresh("framing")
    n = 0
    lines = []
    for texts, kinds, channel, family in REPLIES:
        for text in texts:
            lines.append(text)
            for kind in kinds:
                # Header: family, kind, address, channel, '.' with the byte at
                # 4 read, the cell filled with 0xFF; then the reply, whole and
                # one character short.
                header = bytes([family, KINDS.index(kind), address_of(text), channel + 1,
                                0x40, 0xFF])
                n += 1
                write(replies, "%03d-%s" % (n, kind.lower()), header + text.encode())
                write(replies, "%03d-%s-short" % (n, kind.lower()), header + text[:-1].encode())
    for i, text in enumerate(dict.fromkeys(lines)):
        # Header: checksum off / on, the reader's maxlen 120; one piece each:
        # the line whole, and one character short of its carriage return.
        for flags, line in ((0, text + "\r"), (1, text + checksum(text) + "\r")):
            data = line.encode()
            name = "%03d-%s" % (i + 1, "checksum" if flags else "plain")
            write(framing, name, bytes([flags, 119, len(data)]) + data)
            short = data[:-2] + b"\r"
            write(framing, name + "-short", bytes([flags, 119, len(short)]) + short)
    # Two replies in one piece, and a reply in pieces of one byte.
    two = (">+025.30\r>-05.133\r").encode()
    write(framing, "two-lines-in-one-piece", bytes([2, 119, len(two)]) + two)
    one = b"".join(bytes([1, c]) for c in (">+025.3091\r").encode())
    write(framing, "one-byte-pieces", bytes([3, 119]) + one)


def ports():
    folder = fresh("ports")
    files = [
        "[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n",
        "[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n[Settings]\nBusyTimeOut=1500\n",
        "[Com Ports]\r\nNumComPorts=2\r\nComPort#0=13,5,8,1,0,12\r\nComPort#1=20,9,9,3,5,0\r\n"
        "MonitorOn=1\r\nReOpenComOnError=1\r\nFlowControl=2\r\n[Settings]\r\nBusyTimeOut=0\r\n",
        "[Com Ports]\r\nNumComPorts=40\r\nComPort#0=3,2\r\nComPort#1=-4,-1,0,0,-2,99\r\n"
        "ComPort#2=99999999999,1,7,2,1,4\r\nMonitorOn=0\r\nReOpenComOnError=-1\r\n"
        "FlowControl=6\r\n",
        "[Com Ports]\r\nNumComPorts=3\r\nComPort#2=9,1,8,1,0,1\r\n",
        "[Settings]\r\nBusyTimeOut=-250\r\n",
        "[ com ports ]\nnumcomports = '2'\ncomport#0 = \"2,4,7,2,1,3\"\ncomport#1=11,5,8,1,2,12\n",
    ]
    for i, text in enumerate(files):
        for family in (TELV, XX04):
            write(folder, "%02d-%s" % (i + 1, "xx04" if family == XX04 else "telv"),
                  bytes([family]) + text.encode())


def installer():
    folder = fresh("installer")
    tests = os.path.join(ROOT, "..", "tests", "installer")
    for name in ("Varnix.ini", "Varnix.installed.ini"):
        with open(os.path.join(tests, name), "rb") as f:
            write(folder, "edit-" + name, b"\0" + f.read())
    write(folder, "edit-empty", b"\0")
    write(folder, "edit-wine-form", b"\0[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\n")
    paths = [
        ("D:\\Apps\\Host\\Varnix.ini", None), ("C:\\Varnix.ini\\Varnix.ini", "C:\\setup"),
        ("\\\\lab\\share\\Varnix\\Varnix.ini", "D:\\telvio-setup\\"),
        ("Z:/work/host/Varnix.ini", "/tmp/source/"), ("Varnix.ini", None), ("C:\\Host\\", ""),
    ]
    for i, (ini, source) in enumerate(paths):
        data = b"\1" + ini.encode() + (b"" if source is None else b"\0" + source.encode())
        write(folder, "path-%02d" % (i + 1), data)


def main():
    replies_and_framing()
    ports()
    installer()
    return 0


if __name__ == "__main__":
    sys.exit(main())
