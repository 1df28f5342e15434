// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "palettepage.h"

#include "gallerypages.h"

#include <VelColorCollection>

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

// Lets a palette be picked, edited and saved, with the name field, description and table holding
// the only copy of the palette being edited. showCollection() loads a collection into those
// widgets, and save() builds a new one from them. reloadList() refills the chooser and then loads
// its selection, both at start and after a save. Picking another palette therefore replaces edits
// that were not saved.
GALLERY_PAGE(PalettePage, "Palettes", 11);

namespace {
// showCollection() fills in colours of its own for this name, but only while no stored palette of
// that name has colours.
const QString sampleName = QStringLiteral("Gallery sample");
}

PalettePage::PalettePage(QWidget *parent)
    : QWidget(parent),
      m_palettes(new QComboBox),
      m_name(new QLineEdit),
      m_description(new QPlainTextEdit),
      m_colors(new QTableWidget(0, 2)),
      m_status(new QLabel)
{
    auto *intro = new QLabel(QStringLiteral(
        "Palettes installed in the colors directories of your and the system's configuration. Edit the colours "
        "(as #rrggbb) and their names, then save: the palette is written atomically into your own directory."));
    intro->setWordWrap(true);

    m_description->setMaximumHeight(70);
    m_colors->setHorizontalHeaderLabels({QStringLiteral("Colour"), QStringLiteral("Name")});
    m_colors->horizontalHeader()->setStretchLastSection(true);
    m_colors->verticalHeader()->setVisible(false);

    auto *add = new QPushButton(QStringLiteral("Add colour"));
    auto *saveButton = new QPushButton(QStringLiteral("Save"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(saveButton);
    buttons->addWidget(m_status, 1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Installed:"), m_palettes);
    form->addRow(QStringLiteral("Save as:"), m_name);
    form->addRow(QStringLiteral("Description:"), m_description);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_colors, 1);
    layout->addLayout(buttons);

    // textActivated comes from a choice by the user and not from setCurrentIndex(), which is why
    // reloadList() calls showCollection() itself.
    connect(m_palettes, &QComboBox::textActivated, this, &PalettePage::showCollection);
    connect(add, &QPushButton::clicked, this, [this] {
        // Qt::gray gives the new row a valid colour text, "#a0a0a4", which the editor opened next
        // lets the user overtype.
        appendRow(Qt::gray, QString());
        m_colors->editItem(m_colors->item(m_colors->rowCount() - 1, 0));
    });
    connect(saveButton, &QPushButton::clicked, this, &PalettePage::save);
    // Connected before the first reloadList(), since putting an item into the table also emits
    // itemChanged and that is how loaded rows get their swatch. Setting the decoration emits the
    // signal once more; the second time the value is unchanged, so it stops there.
    connect(m_colors, &QTableWidget::itemChanged, this, [](QTableWidgetItem *item) {
        if (item->column() == 0) {
            const QColor color(item->text());
            item->setData(Qt::DecorationRole, color.isValid() ? color : QVariant());
        }
    });

    reloadList(QString());
}

void PalettePage::reloadList(const QString &select)
{
    const QStringList installed = VelColorCollection::installedCollections();
    m_palettes->clear();
    m_palettes->addItems(installed);
    // Also turns the chooser back on when the first palette has been saved. While it is off, the
    // "(none)" entry cannot be picked as if it were a palette.
    m_palettes->setEnabled(!installed.isEmpty());
    if (installed.isEmpty()) {
        // Nothing installed yet: the list says so, and the editor offers a
        // palette to start from, saved only on request.
        m_palettes->addItem(QStringLiteral("(none)"));
        m_status->setText(QStringLiteral("No palettes installed yet. Below is a sample: Save installs it."));
        showCollection(sampleName);
        return;
    }
    // findText() gives -1 for a name that is not listed, and qMax() turns that into 0, the first
    // palette.
    const int index = select.isEmpty() ? 0 : qMax(0, m_palettes->findText(select));
    m_palettes->setCurrentIndex(index);
    showCollection(m_palettes->currentText());
}

void PalettePage::showCollection(const QString &name)
{
    VelColorCollection collection(name);
    if (name == sampleName && collection.count() == 0) {
        collection.setDescription(QStringLiteral("Colours of a summer evening\n"));
        collection.addColor(QColor(0xff, 0x8c, 0x42), QStringLiteral("Apricot"));
        collection.addColor(QColor(0xd9, 0x4f, 0x70), QStringLiteral("Rose"));
        collection.addColor(QColor(0x6a, 0x4c, 0x93), QStringLiteral("Dusk"));
        collection.addColor(QColor(0x1b, 0x26, 0x4f), QStringLiteral("Night"));
        collection.addColor(QColor(0xf4, 0xd3, 0x5e), QString());
    }
    m_name->setText(collection.name());
    m_description->setPlainText(collection.description().trimmed());
    // Drops the rows of the palette shown before; appendRow() only ever adds at the end.
    m_colors->setRowCount(0);
    for (int i = 0; i < collection.count(); ++i) {
        appendRow(collection.color(i), collection.name(i));
    }
}

void PalettePage::appendRow(const QColor &color, const QString &name)
{
    const int row = m_colors->rowCount();
    m_colors->insertRow(row);
    // The colour is kept as text, QColor(0xff, 0x8c, 0x42) as "#ff8c42". Both cells must get an
    // item, because save() reads them without a null check.
    m_colors->setItem(row, 0, new QTableWidgetItem(color.name()));
    m_colors->setItem(row, 1, new QTableWidgetItem(name));
}

void PalettePage::save()
{
    // Starts from an empty collection, so that what is saved holds just the colours in the table.
    VelColorCollection collection;
    collection.setName(m_name->text());
    collection.setDescription(m_description->toPlainText());
    for (int row = 0; row < m_colors->rowCount(); ++row) {
        const QColor color(m_colors->item(row, 0)->text());
        if (!color.isValid()) {
            // One bad row ends the save before anything is written. Rows are counted from 1 for
            // the user, so index 0 is reported as "Row 1".
            m_status->setText(QStringLiteral("Row %1 is not a colour.").arg(row + 1));
            return;
        }
        collection.addColor(color, m_colors->item(row, 1)->text());
    }

    // The library writes into an existing directory only; creating it is the application's choice.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/colors"));
    if (!collection.save()) {
        m_status->setText(QStringLiteral("Could not save \"%1\".").arg(collection.name()));
        return;
    }
    m_status->setText(QStringLiteral("Saved \"%1\".").arg(collection.name()));
    // Rereads the installed palettes, so a new name appears in the chooser and is selected.
    reloadList(collection.name());
}
