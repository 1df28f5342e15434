// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardpage.h"

#include "gallerypages.h"

#include <VelSystemClipboard>

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

GALLERY_PAGE(ClipboardPage, "Clipboard", 60);

namespace {

// Draws a numbered picture whose colours depend on the number, so that successive copies can be
// told apart. The hue moves by 67 degrees each time, modulo 360: number 1 runs from hue 67 to 187,
// number 6 from 42 to 162. The number must not be negative, as the remainder would then be no hue.
QImage makeImage(int number)
{
    // A new QImage holds undefined pixels; the gradient fill below covers the whole area with
    // opaque colours.
    QImage image(160, 90, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 160, 90);
    gradient.setColorAt(0, QColor::fromHsv((number * 67) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((number * 67 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("#%1").arg(number));
    return image;
}

} // namespace

// Builds both mode boxes before anything is read, because refresh() writes to the labels that
// createModeBox() stores. Without a clipboard the page stays up with a message, and its buttons do
// nothing, as each handler asks for the instance again.
ClipboardPage::ClipboardPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    m_backend = new QLabel(this);
    m_backend->setWordWrap(true);
    layout->addWidget(m_backend);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("Text to copy:"), this));
    m_textEdit = new QLineEdit(QStringLiteral("Hello from the Solvane gallery"), this);
    textRow->addWidget(m_textEdit, 1);
    layout->addLayout(textRow);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(createModeBox(QClipboard::Clipboard, QStringLiteral("Clipboard")));
    boxes->addWidget(createModeBox(QClipboard::Selection, QStringLiteral("Primary selection")));
    layout->addLayout(boxes, 1);

    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    if (!clipboard) {
        m_backend->setText(QStringLiteral("No clipboard: there is no application object."));
        return;
    }
    // The backend is recognised by its run-time class name, which needs no header of that class.
    // Renaming the class would turn the text below into the "forwarded" one without a compile
    // error.
    const bool dataControl = QGuiApplication::platformName() == QLatin1String("wayland") &&
        QString::fromLatin1(clipboard->metaObject()->className()) ==
            QLatin1String("SolvaneClipboard::WaylandClipboard");
    m_backend->setText(
        QStringLiteral("Platform \"%1\", %2. Changes made by other applications show up here as they happen.")
            .arg(QGuiApplication::platformName(),
                 dataControl ? QStringLiteral("read and written through the compositor's data-control protocol, "
                                              "with or without keyboard focus")
                             : QStringLiteral("forwarded to the toolkit clipboard")));

    connect(clipboard, &VelSystemClipboard::changed, this, &ClipboardPage::refresh);
    // Fills the page with what both modes hold already; later contents come through changed().
    refresh(QClipboard::Clipboard);
    refresh(QClipboard::Selection);
}

QWidget *ClipboardPage::createModeBox(QClipboard::Mode mode, const QString &title)
{
    auto *box = new QGroupBox(title, this);
    auto *layout = new QVBoxLayout(box);

    // A reference to the member, not a copy: the widgets stored through it are the ones refresh(),
    // show() and showcase() use later.
    ModeView &modeView = view(mode);
    modeView.content = new QLabel(box);
    modeView.content->setAlignment(Qt::AlignCenter);
    modeView.content->setWordWrap(true);
    modeView.content->setMinimumHeight(160);
    modeView.content->setFrameShape(QFrame::StyledPanel);
    modeView.content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(modeView.content, 1);

    modeView.formats = new QLabel(box);
    modeView.formats->setWordWrap(true);
    layout->addWidget(modeView.formats);

    auto *buttons = new QHBoxLayout;
    auto *copyTextButton = new QPushButton(QStringLiteral("Copy text"), box);
    auto *copyImageButton = new QPushButton(QStringLiteral("Copy image"), box);
    auto *clearButton = new QPushButton(QStringLiteral("Clear"), box);
    buttons->addWidget(copyTextButton);
    buttons->addWidget(copyImageButton);
    buttons->addWidget(clearButton);
    layout->addLayout(buttons);

    modeView.copyText = copyTextButton;
    modeView.copyImage = copyImageButton;
    connect(copyTextButton, &QPushButton::clicked, this, [this, mode] {
        copyText(mode);
    });
    connect(copyImageButton, &QPushButton::clicked, this, [this, mode] {
        copyImage(mode);
    });
    // Leaves the labels alone: they follow through changed() and refresh(), like those of any
    // other change.
    connect(clearButton, &QPushButton::clicked, this, [mode] {
        if (VelSystemClipboard *clipboard = VelSystemClipboard::instance()) {
            clipboard->clear(mode);
        }
    });
    return box;
}

// Goes through the real buttons, so the same code runs as for a user. Text in one mode and an
// image in the other bring both kinds of content onto the page.
int ClipboardPage::showcase()
{
    m_clipboardView.copyText->click();
    m_selectionView.copyImage->click();
    return 300;
}

ClipboardPage::ModeView &ClipboardPage::view(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? m_selectionView : m_clipboardView;
}

// The content is read without waiting, as an application should: an image
// first, then text. A slow or silent owner leaves the page responsive.
void ClipboardPage::refresh(QClipboard::Mode mode)
{
    // view() maps every mode but Selection to the clipboard's view, so a find buffer change let
    // through here would overwrite what the clipboard box shows.
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection) {
        return;
    }
    ModeView &modeView = view(mode);
    // Numbers this refresh so that late results can be told from current ones. If refresh 4 is
    // still reading when a change starts refresh 5, show() drops the result that carries 4.
    const int generation = ++modeView.generation;
    modeView.formats->setText(QStringLiteral("Reading..."));
    if (VelSystemClipboard *clipboard = VelSystemClipboard::instance()) {
        // The page is the read's context, so destroying it cancels the read and the callback never
        // runs on a dead page.
        clipboard->read(mode, QStringLiteral("image/png"), this,
                        [this, mode, generation](const VelClipboardReadResult &result) {
                            show(mode, generation, result);
                        });
    }
}

// Takes the results of both reads. An image result without such a type starts the text read, which
// comes back here under the same generation; its type is no longer image/png, so there is no third
// read.
void ClipboardPage::show(QClipboard::Mode mode, int generation, const VelClipboardReadResult &result)
{
    ModeView &modeView = view(mode);
    if (generation != modeView.generation) {
        return;
    }
    const bool image = result.mimeType() == QLatin1String("image/png");
    // Only a missing image leads on to text. An image read that failed is shown as a failure, even
    // if the owner offers text as well.
    if (image && result.status() == VelClipboardReadResult::NoSuchType) {
        if (VelSystemClipboard *clipboard = VelSystemClipboard::instance()) {
            clipboard->read(mode, QStringLiteral("text/plain;charset=utf-8"), this,
                            [this, mode, generation](const VelClipboardReadResult &text) {
                                show(mode, generation, text);
                            });
        }
        return;
    }
    // Drops the previous picture; each path below then sets either a text or a new picture.
    modeView.content->setPixmap(QPixmap());
    switch (result.status()) {
    case VelClipboardReadResult::Failed:
        modeView.content->setText(QStringLiteral("(not read)"));
        modeView.formats->setText(QStringLiteral("The read failed: ") + result.errorString());
        return;
    case VelClipboardReadResult::NoSuchType:
        modeView.content->setText(QStringLiteral("(no text or image)"));
        modeView.formats->setText(QStringLiteral("No text or image."));
        return;
    case VelClipboardReadResult::Data:
        break;
    }
    modeView.formats->setText(QStringLiteral("Read as %1, %2 bytes.").arg(result.mimeType()).arg(result.data().size()));
    if (image) {
        const QImage picture = QImage::fromData(result.data(), "PNG");
        if (picture.isNull()) {
            modeView.content->setText(QStringLiteral("(an image that does not decode)"));
            return;
        }
        // Bounding the box by the picture's own size means it is only ever shrunk: 160x90 stays as
        // it is, 1920x1080 becomes 320x180, and 100x1000 gets a box of 100x180 and ends as 18x180.
        modeView.content->setPixmap(QPixmap::fromImage(
            picture.scaled(QSize(320, 180).boundedTo(picture.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    modeView.content->setText(QString::fromUtf8(result.data()));
}

void ClipboardPage::copyText(QClipboard::Mode mode)
{
    if (VelSystemClipboard *clipboard = VelSystemClipboard::instance()) {
        auto *mime = new QMimeData;
        mime->setText(m_textEdit->text());
        clipboard->setMimeData(mime, mode);
    }
}

void ClipboardPage::copyImage(QClipboard::Mode mode)
{
    if (VelSystemClipboard *clipboard = VelSystemClipboard::instance()) {
        auto *mime = new QMimeData;
        // One counter serves both modes, so an image copied to the selection after #1 on the
        // clipboard is #2.
        mime->setImageData(makeImage(++m_imageCount));
        clipboard->setMimeData(mime, mode);
    }
}
