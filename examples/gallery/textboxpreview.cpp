// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "textboxpreview.h"

#include <velfontutils.h>
#include <velwordwrap.h>

#include <QPainter>
#include <QPalette>

namespace {

// Each sample box holds this many lines of the widget's font, so that a long
// text runs out of room and the faded and truncated forms show.
constexpr int s_boxLines = 3;
constexpr int s_padding = 3;
constexpr int s_margin = 6;

} // namespace

TextBoxPreview::TextBoxPreview(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TextBoxPreview::setText(const QString &text)
{
    m_text = text;
    update();
}

QSize TextBoxPreview::sizeHint() const
{
    // A sample takes a caption and three text lines, padding above and below, and a margin. With a
    // line height of 16 that is 64 + 6 + 6 = 76, so four samples and the top margin need 310.
    return QSize(360, 4 * ((s_boxLines + 1) * fontMetrics().height() + 2 * s_padding + s_margin) + s_margin);
}

QSize TextBoxPreview::minimumSizeHint() const
{
    // The boxes do not shrink in height, so just the width may go below the hint.
    return QSize(60, sizeHint().height());
}

void TextBoxPreview::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setBackground(palette().base());
    painter.setPen(palette().text().color());

    const QFontMetrics fm = fontMetrics();
    const int lineHeight = fm.height();
    const int boxWidth = width() - 2 * s_margin;
    const int boxHeight = s_boxLines * lineHeight + 2 * s_padding;

    struct Sample
    {
        QString caption;
        // Whether the text is wrapped with VelWordWrap, and how; otherwise
        // its font is fitted to the box.
        bool wrapped;
        VelWordWrap::PaintFlags flags;
    };
    const Sample samples[] = {
        {tr("Wrapped (the last line takes the rest)"), true, VelWordWrap::NoPaintFlags},
        {tr("Faded out"), true, VelWordWrap::FadeOut},
        {tr("Truncated"), true, VelWordWrap::Truncate},
        {tr("Font fitted to the box"), false, VelWordWrap::NoPaintFlags},
    };

    int y = s_margin;
    for (const Sample &sample : samples) {
        painter.setFont(font());
        painter.setPen(palette().windowText().color());
        painter.drawText(QRect(s_margin, y, boxWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, sample.caption);
        y += lineHeight;

        const QRect box(s_margin, y, boxWidth, boxHeight);
        painter.fillRect(box, palette().base());
        painter.setPen(palette().mid().color());
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().text().color());

        // The last line carries all the remaining text; keep it inside the box.
        painter.save();
        painter.setClipRect(box.adjusted(1, 1, -1, -1));
        const QRect inner = box.adjusted(s_padding, s_padding, -s_padding, -s_padding);
        if (sample.wrapped) {
            const VelWordWrap ww = VelWordWrap::formatText(fm, QRect(QPoint(), inner.size()), m_text);
            ww.drawText(&painter, inner.x(), inner.y(), Qt::AlignLeft, sample.flags);
        } else if (VelFontUtils::adaptFontSize(painter, m_text, inner.size(), 48, 4) > 0) {
            // adaptFontSize() left the painter at the size found.
            painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, m_text);
        }
        painter.restore();
        y += boxHeight + s_margin;
    }
}
