// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TERMINALTEXT_H
#define TERMINALTEXT_H

#include <QString>

// Text that the program writes to a terminal comes partly from outside: the
// argument (often from a link on a web page), the configuration files, the
// templates. Some characters in it would act on the terminal instead of being
// shown: control characters start escape sequences or break the line, and
// direction overrides reorder what is shown, so that an address reads other
// than it is.
namespace TerminalText {

// Whether the character acts on a terminal or on how the text around it is
// shown: C0 and C1 control characters and DEL, the line and paragraph
// separators, and the bidirectional marks, embeddings, overrides and isolates.
bool actsOnTerminal(QChar c);

// A message line with each such character replaced by a space.
QString forMessage(QString text);

// An address with each such character percent-encoded as its UTF-8 bytes.
// None of them is valid unencoded in a URL, so the address stays the same
// address; every other character, '%' included, is left as it is.
QString forAddress(const QString &address);

} // namespace TerminalText

#endif
