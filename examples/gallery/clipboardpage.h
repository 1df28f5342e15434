// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDPAGE_H
#define CLIPBOARDPAGE_H

#include <QClipboard>
#include <QWidget>

class QLabel;
class VelClipboardReadResult;
class QLineEdit;
class QPushButton;

// Shows what the clipboard and the primary selection hold, live, and copies
// text or an image into either, through VelSystemClipboard.
class ClipboardPage : public QWidget
{
    Q_OBJECT
public:
    explicit ClipboardPage(QWidget *parent = nullptr);

    // For the gallery's screenshots: copy the text into the clipboard and an
    // image into the primary selection with the page's own buttons.
    Q_INVOKABLE int showcase();

private:
    struct ModeView
    {
        QLabel *formats = nullptr;
        QLabel *content = nullptr;
        QPushButton *copyText = nullptr;
        QPushButton *copyImage = nullptr;
        // Counts the changes, so that a read of replaced content shows nothing.
        int generation = 0;
    };

    QWidget *createModeBox(QClipboard::Mode mode, const QString &title);
    void refresh(QClipboard::Mode mode);
    void show(QClipboard::Mode mode, int generation, const VelClipboardReadResult &result);
    void copyText(QClipboard::Mode mode);
    void copyImage(QClipboard::Mode mode);
    ModeView &view(QClipboard::Mode mode);

    QLineEdit *m_textEdit = nullptr;
    QLabel *m_backend = nullptr;
    ModeView m_clipboardView;
    ModeView m_selectionView;
    int m_imageCount = 0;
};

#endif
