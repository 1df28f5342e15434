// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef STUBPROGRAMS_H
#define STUBPROGRAMS_H

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Stand-ins for the programs the library starts, all links to one recording
// script (helpstubs/recordargs). Each program lives in a directory of its own
// so a test chooses which ones are on PATH; each run of a program appends its
// arguments to a record the test reads back.
class StubPrograms
{
public:
    // Creates a directory holding only the program called name.
    bool add(const QString &name)
    {
        const QString dir = m_dir.filePath(name + QStringLiteral("-bin"));
        return m_dir.isValid() && QDir().mkpath(dir) && QDir().mkpath(records()) &&
            QFile::link(QStringLiteral(HELP_STUB), dir + QLatin1Char('/') + name) &&
            qputenv("SOLVANE_STUB_RECORD_DIR", QFile::encodeName(records()));
    }

    // Makes exactly the named programs findable on PATH.
    void setPath(const QStringList &names) const
    {
        QStringList dirs;
        for (const QString &name : names) {
            dirs.append(m_dir.filePath(name + QStringLiteral("-bin")));
        }
        qputenv("PATH", QFile::encodeName(dirs.join(QLatin1Char(':'))));
    }

    // Forgets every run recorded so far.
    bool clear() const
    {
        QDir dir(records());
        const QStringList files = dir.entryList(QDir::Files);
        for (const QString &file : files) {
            if (!dir.remove(file)) {
                return false;
            }
        }
        return true;
    }

    // Waits until the program called name has finished a run.
    bool waitForRun(const QString &name) const
    {
        const QString done = records() + QLatin1Char('/') + name + QStringLiteral(".done");
        return QTest::qWaitFor(
            [&] {
                return QFile::exists(done);
            },
            20000);
    }

    bool hasRun(const QString &name) const
    {
        return QFile::exists(records() + QLatin1Char('/') + name + QStringLiteral(".args"));
    }

    // Every run of the program called name: its arguments, one list per run.
    QList<QStringList> runs(const QString &name) const
    {
        QFile file(records() + QLatin1Char('/') + name + QStringLiteral(".args"));
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size() && !lines.at(i).isEmpty();) {
            const int count = lines.at(i).toInt();
            result.append(lines.mid(i + 1, count));
            i += count + 1;
        }
        return result;
    }

private:
    QString records() const { return m_dir.filePath(QStringLiteral("records")); }

    QTemporaryDir m_dir;
};

#endif
