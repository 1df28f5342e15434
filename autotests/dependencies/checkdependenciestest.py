#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

"""checkdependenciestest.py <path of .ci/check-dependencies>

The check's decisions on apt's and dpkg's own output: a package counts as
installed only when apt would install it on a new machine, and a file the
build read counts only when one of its owners is there."""

import importlib.machinery
import importlib.util
import os
import sys
import unittest

loader = importlib.machinery.SourceFileLoader("check", sys.argv.pop(1))
spec = importlib.util.spec_from_loader("check", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

# apt-cache depends --recurse output, in its own layout: " |" joins an
# alternative to the next line, <name> is a virtual package, and the lines
# under it are its providers.
APT = """\
sway
  Depends: libseat1
  Depends: polkitd
  Depends: libxkbcommon0
libseat1
 |Depends: seatd
  Depends: <logind>
    libpam-elogind
    libpam-systemd
  Depends: libc6
seatd
  Depends: libc6
polkitd
 |Depends: <default-dbus-system-bus>
    dbus
  Depends: <dbus-system-bus>
    dbus-broker
    dbus
  Depends: <python3:any>
    python3
dbus
  Depends: libdbus-1-3
dbus-broker
  Depends: libc6
libpam-systemd
  Depends: systemd
libpam-elogind
  Depends: elogind
fontconfig-config
 |Depends: fonts-dejavu-core
 |Depends: fonts-liberation
  Depends: <ttf-mscorefonts-installer>
libx11-dev
  Depends: x11proto-xext-dev
    x11proto-dev
  Depends: <libx11-doc>
    libx11-doc-a
    libx11-doc-b
x11proto-xext-dev
  Depends: x11proto-dev
viewer
  Depends: fontconfig-config
  Depends: libviewer
libviewer
  Depends: fonts-liberation
mailer
 |Depends: <mail-transport-agent>
    exim4
    postfix
  Depends: sendmail-lite
printer
 |Depends: <cups-filters-gone>
  Depends: foomatic
python3
  Depends: python3-minimal
<python3:any>
<logind>
"""


class Closure(unittest.TestCase):
    def setUp(self):
        self.graph = check.parse_apt_depends(APT)

    def test_alternatives_count_as_apt_picks_them(self):
        have = check.closure(self.graph, ["sway"])
        # seatd | logind: apt installs seatd; the logind providers never come.
        self.assertIn("seatd", have)
        self.assertNotIn("libpam-systemd", have)
        self.assertNotIn("systemd", have)
        self.assertNotIn("libpam-elogind", have)
        # A virtual package with one provider brings that provider, and that
        # one then satisfies the next alternative: no dbus-broker.
        self.assertIn("dbus", have)
        self.assertIn("libdbus-1-3", have)
        self.assertNotIn("dbus-broker", have)
        # python3:any is python3, and what it depends on.
        self.assertIn("python3-minimal", have)
        self.assertNotIn("logind", have)

    def test_an_alternative_is_satisfied_by_what_is_there_anyway(self):
        # fonts-liberation comes through a single dependency of viewer's:
        # fontconfig-config's first alternative is not needed.
        have = check.closure(self.graph, ["viewer"])
        self.assertIn("fonts-liberation", have)
        self.assertNotIn("fonts-dejavu-core", have)
        have = check.closure(self.graph, ["fontconfig-config"])
        self.assertIn("fonts-dejavu-core", have)
        self.assertNotIn("fonts-liberation", have)
        # A provider satisfies a virtual alternative: libpam-systemd provides
        # logind, so seatd does not come.
        have = check.closure(self.graph, ["libpam-systemd", "libseat1"])
        self.assertNotIn("seatd", have)

    def test_an_alternative_after_an_unsure_one_does_not_count(self):
        # apt takes one of the mail transport agents, which one is not sure;
        # it never reaches sendmail-lite.
        have = check.closure(self.graph, ["mailer"])
        self.assertFalse({"exim4", "postfix", "sendmail-lite"} & have, have)
        # A virtual package that nothing provides cannot be installed: apt
        # goes on to the next alternative.
        self.assertIn("foomatic", check.closure(self.graph, ["printer"]))

    def test_a_real_package_wins_over_its_providers(self):
        have = check.closure(self.graph, ["libx11-dev"])
        self.assertIn("x11proto-xext-dev", have)
        self.assertIn("x11proto-dev", have)
        # Several providers and no sure choice: none of them counts.
        self.assertNotIn("libx11-doc-a", have)
        self.assertNotIn("libx11-doc-b", have)


class Owners(unittest.TestCase):
    def test_dpkg_search_output(self):
        owners = check.parse_dpkg_search(
            "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6\n"
            "diversion by dash from: /bin/sh\n"
            "diversion by dash to: /bin/sh.distrib\n"
            "libgl-dev:amd64, libglvnd-dev:amd64: /usr/include/GL/gl.h\n")
        self.assertEqual(owners, {"/lib/x86_64-linux-gnu/libc.so.6": ["libc6"],
                                  "/usr/include/GL/gl.h": ["libgl-dev", "libglvnd-dev"]})

    def test_a_shared_file_counts_when_any_owner_is_there(self):
        owners = {"/usr/include/GL/gl.h": ["libgl-dev", "libglvnd-dev"],
                  "/usr/include/X11/extensions/XTest.h": ["libxtst-dev"],
                  "/usr/lib/x86_64-linux-gnu/libXtst.so": ["libxtst-dev"]}
        self.assertEqual(check.missing_packages(owners, {"libglvnd-dev"}),
                         {"libxtst-dev": "/usr/include/X11/extensions/XTest.h"})

    def test_files_dpkg_knows_by_another_name(self):
        # Merged /usr: libc6 ships its library as /lib/...; the build names
        # it under /usr/lib. /usr/bin/c++ is a link through
        # /etc/alternatives, which no package owns.
        libc = "/usr/lib/x86_64-linux-gnu/libc.so.6"
        paths = [p for p in (libc, "/usr/bin/c++") if os.path.exists(p)]
        if len(paths) < 2:
            self.skipTest("not a Debian amd64 machine with g++")
        owners = check.owners_of(paths + ["/nonexistent/file.h"])
        self.assertEqual(owners[libc], ["libc6"])
        self.assertTrue(owners["/usr/bin/c++"][0].startswith("g++-"), owners)
        self.assertNotIn("/nonexistent/file.h", owners)


if __name__ == "__main__":
    unittest.main(verbosity=2)
