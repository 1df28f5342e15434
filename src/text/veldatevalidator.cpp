// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "veldatevalidator.h"

#include <QDate>
#include <QLocale>

VelDateValidator::VelDateValidator(QObject *parent) : QValidator(parent) { }

VelDateValidator::~VelDateValidator() = default;

QValidator::State VelDateValidator::validate(QString &text, int &pos) const
{
    Q_UNUSED(pos)
    return date(text).isValid() ? Acceptable : Intermediate;
}

void VelDateValidator::fixup(QString &input) const
{
    Q_UNUSED(input)
}

QDate VelDateValidator::date(const QString &text) const
{
    const QLocale locale;
    // The most explicit form first: a text the long format reads is taken as
    // the long format meant it.
    for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
        const QDate parsed = locale.toDate(text, format);
        if (parsed.isValid()) {
            return parsed;
        }
    }
    return {};
}

QValidator::State VelDateValidator::date(const QString &text, QDate &date) const
{
    const QDate parsed = this->date(text);
    if (!parsed.isValid()) {
        return Intermediate;
    }
    date = parsed;
    return Acceptable;
}
