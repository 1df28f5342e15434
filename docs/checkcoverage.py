#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

"""Fails when a public symbol of the API documentation has no description.

Doxygen's own undocumented-member warnings skip the values of enumerations;
this walks its XML output and checks every public member, every enumerator
included. Usage: checkcoverage.py <doxygen xml directory>
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Section kinds that belong to the public interface.
PUBLIC_SECTIONS = {
    "public-type", "public-func", "public-static-func", "public-attrib", "public-static-attrib",
    "public-slot", "signal", "property", "func", "enum", "typedef", "var",
}


def described(element):
    for tag in ("briefdescription", "detaileddescription"):
        node = element.find(tag)
        if node is not None and "".join(node.itertext()).strip():
            return True
    return False


def where(element):
    location = element.find("location")
    if location is None:
        return "?"
    return "%s:%s" % (location.get("file"), location.get("line"))


def main():
    missing = []
    for path in sorted(Path(sys.argv[1]).glob("*.xml")):
        root = ET.parse(path).getroot()
        for compound in root.iter("compounddef"):
            if compound.get("kind") not in ("class", "struct", "namespace"):
                continue
            name = compound.findtext("compoundname")
            if not described(compound):
                missing.append("%s: %s %s" % (where(compound), compound.get("kind"), name))
            for section in compound.iter("sectiondef"):
                if section.get("kind") not in PUBLIC_SECTIONS:
                    continue
                for member in section.iter("memberdef"):
                    member_name = "%s::%s" % (name, member.findtext("name"))
                    if not described(member):
                        missing.append("%s: %s %s" % (where(member), member.get("kind"), member_name))
                    for value in member.iter("enumvalue"):
                        if not described(value):
                            missing.append("%s: enumerator %s::%s" % (where(member), name, value.findtext("name")))
    for line in missing:
        print("%s is not documented" % line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
