#!/usr/bin/python3
# version_resource.py DLL: prints what a Windows user reads in the file's
# properties, read back from its VERSIONINFO resource, one "Name: value" a
# line: the fixed file and product versions, the machine, then every string.
# Debian's python3-pefile (for /usr/bin/python3).
import sys

import pefile

pe = pefile.PE(sys.argv[1])
machine = {0x8664: "x64", 0x14C: "x86"}.get(pe.FILE_HEADER.Machine, hex(pe.FILE_HEADER.Machine))
print(f"Machine: {machine}")
print(f"TimeDateStamp: {pe.FILE_HEADER.TimeDateStamp}")
for fixed in getattr(pe, "VS_FIXEDFILEINFO", []):
    for name in ("File", "Product"):
        ms, ls = getattr(fixed, name + "VersionMS"), getattr(fixed, name + "VersionLS")
        print(f"Fixed{name}Version: {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            for key, value in sorted(table.entries.items()):
                print(f"{key.decode()}: {value.decode()}")
