// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include <veldatevalidator.h>

#include <QDate>
#include <QLocale>
#include <QTest>
#include <private/qlocale_p.h>

Q_DECLARE_METATYPE(QValidator::State)

// A system locale whose long date format reads month first and whose short
// (and so narrow) format reads day first, so that one text is a valid date in
// both with different days. Built-in locales never disagree like that.
class DisagreeingLocale : public QSystemLocale
{
public:
    QVariant query(QueryType type, QVariant in) const override
    {
        switch (type) {
        case DateFormatLong:
            return QStringLiteral("MM/dd/yyyy");
        case DateFormatShort:
            return QStringLiteral("dd/MM/yyyy");
        default:
            return QSystemLocale::query(type, in);
        }
    }
};

class VelDateValidatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("state");
        QTest::addColumn<QDate>("date");

        // Named explicitly because QtTest runs a data function before init(), when the default
        // locale is not yet the US one.
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The short and narrow forms have two-digit years, read as 19xx.
        const QDate day(1996, 3, 9);
        QTest::newRow("short format") << us.toString(day, QLocale::ShortFormat) << QValidator::Acceptable << day;
        QTest::newRow("long format") << us.toString(day, QLocale::LongFormat) << QValidator::Acceptable << day;
        QTest::newRow("narrow format") << us.toString(day, QLocale::NarrowFormat) << QValidator::Acceptable << day;
        // The short form 4/30/96 becomes 4/31/96: the right shape, but no such day, so no date is
        // expected.
        QTest::newRow("31st of a 30-day month")
            << us.toString(QDate(1996, 4, 30), QLocale::ShortFormat).replace(QStringLiteral("30"), QStringLiteral("31"))
            << QValidator::Intermediate << QDate();
        // The long format carries all four digits of the year; the short one would read 24 as
        // 1924.
        QTest::newRow("29th of February, leap year")
            << us.toString(QDate(2024, 2, 29), QLocale::LongFormat) << QValidator::Acceptable << QDate(2024, 2, 29);
        QTest::newRow("empty") << QString() << QValidator::Intermediate << QDate();
        QTest::newRow("letters") << QStringLiteral("tomorrow") << QValidator::Intermediate << QDate();
        QTest::newRow("half typed") << QStringLiteral("3/9/") << QValidator::Intermediate << QDate();
        QTest::newRow("ISO form is not the locale's")
            << QStringLiteral("2024-03-09") << QValidator::Intermediate << QDate();
    }

    void validate()
    {
        QFETCH(QString, text);
        QFETCH(QValidator::State, state);
        QFETCH(QDate, date);

        VelDateValidator validator;
        QString typed = text;
        int pos = 2;
        QCOMPARE(validator.validate(typed, pos), state);
        QCOMPARE(typed, text);
        QCOMPARE(pos, 2);

        // The date is valid exactly when the text is Acceptable.
        QCOMPARE(validator.date(text), date);

        // The out-parameter form, kept for a release, agrees.
        const QDate untouched(1999, 12, 31);
        QDate parsed = untouched;
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QCOMPARE(validator.date(text, parsed), state);
        QT_WARNING_POP
        QCOMPARE(parsed, state == QValidator::Acceptable ? date : untouched);
    }

    // The default locale is read at each call, not when the validator is made.
    void followsTheDefaultLocale()
    {
        VelDateValidator validator;
        const QDate day(2024, 3, 9);
        const QString german = QLocale(QLocale::German, QLocale::Germany).toString(day, QLocale::LongFormat);
        QCOMPARE(validator.date(german), QDate());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(validator.date(german), day);
    }

    void longFormatWins()
    {
        DisagreeingLocale system;
        QLocale::setDefault(QLocale::system());
        QCOMPARE(QLocale().toDate(QStringLiteral("01/02/2003"), QLocale::LongFormat), QDate(2003, 1, 2));
        QCOMPARE(QLocale().toDate(QStringLiteral("01/02/2003"), QLocale::ShortFormat), QDate(2003, 2, 1));

        VelDateValidator validator;
        QCOMPARE(validator.date(QStringLiteral("01/02/2003")), QDate(2003, 1, 2));
        // Only the short (day-first) reading is a date: it is taken.
        QCOMPARE(validator.date(QStringLiteral("25/12/2003")), QDate(2003, 12, 25));
        QCOMPARE(validator.date(QStringLiteral("12/25/2003")), QDate(2003, 12, 25));
        QCOMPARE(validator.date(QStringLiteral("25/25/2003")), QDate());
    }

    void fixupChangesNothing()
    {
        VelDateValidator validator;
        QString text = QStringLiteral("3/31/2x");
        validator.fixup(text);
        QCOMPARE(text, QStringLiteral("3/31/2x"));
    }

    void isAValidator()
    {
        QObject parent;
        // Freed by parent, which goes out of scope at the end of the test.
        auto *validator = new VelDateValidator(&parent);
        QCOMPARE(validator->parent(), &parent);
        QCOMPARE(validator->metaObject()->className(), "VelDateValidator");
        QCOMPARE(validator->metaObject()->superClass(), &QValidator::staticMetaObject);
    }
};

QTEST_GUILESS_MAIN(VelDateValidatorTest)

#include "veldatevalidatortest.moc"
