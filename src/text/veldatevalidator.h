// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELDATEVALIDATOR_H
#define VELDATEVALIDATOR_H

#include "solvane_export.h"

#include <QDate>
#include <QValidator>

class VelDateValidatorPrivate;

/**
 * @class VelDateValidator veldatevalidator.h VelDateValidator
 *
 * A validator for dates typed in the user's locale.
 *
 * A text is Acceptable as soon as the default QLocale reads it as a valid
 * date in its long, short or narrow date format, tried in that order. Any
 * other text is Intermediate, never Invalid, so the user can always keep
 * typing.
 *
 * For a QLineEdit lineEdit:
 * <!-- example: in a function; given QLineEdit *lineEdit; -->
 * @code
 * auto *validator = new VelDateValidator(lineEdit);
 * lineEdit->setValidator(validator);
 * const QDate when = validator->date(lineEdit->text());
 * if (when.isValid()) {
 *     // the text is Acceptable and when holds the date typed
 * }
 * @endcode
 */
class SOLVANE_EXPORT VelDateValidator : public QValidator
{
    Q_OBJECT
public:
    /** A validator for the default locale's date formats, owned by @p parent. */
    explicit VelDateValidator(QObject *parent = nullptr);
    /** Destroys the validator. */
    ~VelDateValidator() override;
    Q_DISABLE_COPY(VelDateValidator)

    /** The state of date() for @p text; neither argument is changed. */
    State validate(QString &text, int &pos) const override;

    /** Does nothing: an unreadable date cannot be repaired by guessing. */
    void fixup(QString &input) const override;

    /**
     * Reads @p text as a date of the default locale. Returns the date, valid
     * exactly when validate() finds the text Acceptable; an invalid QDate
     * when the text is Intermediate.
     */
    QDate date(const QString &text) const;

    /**
     * Reads @p text as a date of the default locale and stores it in @p date.
     * Returns Acceptable on success; otherwise Intermediate, leaving @p date
     * as it was.
     * @deprecated Use date(const QString &), whose result is valid exactly
     * when the text is Acceptable.
     */
    [[deprecated("use date(const QString &text), valid when the text is Acceptable")]] State date(const QString &text,
                                                                                                  QDate &date) const;

private:
    // Reserved for later additions; no private state is needed yet.
    VelDateValidatorPrivate *const d = nullptr;
};

#endif
