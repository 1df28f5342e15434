// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A header example with a fault the example check is there to catch: the
// compiler's message must name this file, line and column.

/**
 * @brief Formats nothing.
 *
 * @code
 * const QString text = VelColorUtils::name(Qt::red);
 * @endcode
 */
void formatNothing();
