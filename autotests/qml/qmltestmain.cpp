// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The QML tests' runner: qmltestrunner's command line (-import, -input), built
// with the tree's flags, so that a sanitizer tree runs the module's tests
// instrumented like the module itself.
#include <QtQuickTest>

QUICK_TEST_MAIN(solvane)
