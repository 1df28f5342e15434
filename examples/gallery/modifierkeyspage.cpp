// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "modifierkeyspage.h"

#include "gallerypages.h"

#include <VelModifierKeyInfo>

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Paints a table of modifier keys and a strip of mouse buttons from a single VelModifierKeyInfo.
// Its change signals go through log(), which writes a line and then calls refresh(), and refresh()
// rereads the whole state instead of applying the signal's arguments. A click on Latch or Lock
// goes to request(), which asks for the opposite of the reported state and refreshes too, so the
// widgets follow m_info and not the click. The screenshot hooks press those same buttons and so
// take the same path.
GALLERY_PAGE(ModifierKeysPage, "Modifier keys", 40);

namespace {

// The order here is the order of the rows in the grid, and keyName() reads its names from the same
// table. The key must be unique: a second entry would replace the first in m_rows and leave a row
// on screen that refresh() no longer reaches.
const QList<QPair<Qt::Key, const char *>> keys = {
    {Qt::Key_Shift, "Shift"},
    {Qt::Key_Control, "Control"},
    {Qt::Key_Alt, "Alt"},
    {Qt::Key_Meta, "Meta"},
    {Qt::Key_Super_L, "Super"},
    {Qt::Key_Hyper_L, "Hyper"},
    {Qt::Key_AltGr, "AltGr"},
    {Qt::Key_NumLock, "Num Lock"},
    {Qt::Key_CapsLock, "Caps Lock"},
    {Qt::Key_ScrollLock, "Scroll Lock"},
};

// Used twice: for the row of lamps and for the names in the log. A button outside this table has
// no lamp and is logged by number.
const QList<QPair<Qt::MouseButton, const char *>> buttons = {
    {Qt::LeftButton, "Left"}, {Qt::MiddleButton, "Middle"}, {Qt::RightButton, "Right"},
    {Qt::XButton1, "Back"},   {Qt::XButton2, "Forward"},
};

// Falls back to the hexadecimal key code for a key that is not in the table: Qt::Key_Super_R
// (0x01000054) comes out as "1000054".
QString keyName(Qt::Key key)
{
    for (const auto &entry : keys) {
        if (entry.first == key) {
            return QLatin1String(entry.second);
        }
    }
    return QString::number(key, 16);
}

// A small lamp: a filled square when on, an outline when off.
void setLamp(QLabel *lamp, bool on, bool enabled = true)
{
    // Disabling greys the lamp without touching its symbol, so an unknown key can be told from a
    // known one that is off.
    lamp->setEnabled(enabled);
    lamp->setText(on ? QStringLiteral("\u25A0") : QStringLiteral("\u25A1"));
}

} // namespace

// The rows and lamps have to be in their hashes before the refresh() at the end, which gives them
// their first state. Widgets created here without a parent get one when the layouts that hold them
// are installed on the page or on a group box.
ModifierKeysPage::ModifierKeysPage(QWidget *parent)
    : QWidget(parent), m_info(new VelModifierKeyInfo(this)), m_status(new QLabel), m_log(new QPlainTextEdit)
{
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Platform \"%1\". Press, latch or lock modifier keys, or hold mouse "
                                            "buttons anywhere on the screen: the state follows the window system. "
                                            "Greyed rows are keys this platform does not know.")
                                 .arg(QGuiApplication::platformName()));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *keyBox = new QGroupBox(QStringLiteral("Modifier keys"));
    auto *grid = new QGridLayout(keyBox);
    const QStringList headers {QStringLiteral("Key"), QStringLiteral("Pressed"), QStringLiteral("Latched"),
                               QStringLiteral("Locked")};
    for (int column = 0; column < headers.size(); ++column) {
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(headers.at(column))), 0, column);
    }
    int row = 1;
    for (const auto &entry : keys) {
        // Copied so that the click handlers below can capture it by value; they run long after
        // this loop has ended.
        const Qt::Key key = entry.first;
        KeyRow keyRow {new QLabel(QLatin1String(entry.second)),
                       new QLabel,
                       new QLabel,
                       new QLabel,
                       new QPushButton(QStringLiteral("Latch")),
                       new QPushButton(QStringLiteral("Lock")),
                       new QLabel};
        // A checkable button flips itself before it emits clicked. The refresh() at the end of
        // request() sets it back to the reported state, so a refused request does not leave it
        // looking pressed.
        keyRow.latch->setCheckable(true);
        keyRow.lock->setCheckable(true);
        // The buttons only ask; their checked state follows what comes back.
        connect(keyRow.latch, &QPushButton::clicked, this, [this, key] {
            request(key, false);
        });
        connect(keyRow.lock, &QPushButton::clicked, this, [this, key] {
            request(key, true);
        });
        grid->addWidget(keyRow.name, row, 0);
        grid->addWidget(keyRow.pressed, row, 1);
        grid->addWidget(keyRow.latched, row, 2);
        grid->addWidget(keyRow.locked, row, 3);
        grid->addWidget(keyRow.latch, row, 4);
        grid->addWidget(keyRow.lock, row, 5);
        grid->addWidget(keyRow.source, row, 6);
        // The hash keeps only the widget pointers and has no useful order; the position on screen
        // comes from the row counter alone.
        m_rows.insert(key, keyRow);
        ++row;
    }
    // Added apart from the other headers because those fill columns 0 to 3, while the buttons in
    // columns 4 and 5 have none.
    grid->addWidget(new QLabel(QStringLiteral("<b>State from</b>")), 0, 6);
    // Column 7 is empty and takes the spare width, which keeps the lamps close to their names.
    grid->setColumnStretch(7, 1);

    auto *buttonBox = new QGroupBox(QStringLiteral("Mouse buttons"));
    auto *buttonRow = new QHBoxLayout(buttonBox);
    for (const auto &entry : buttons) {
        auto *lamp = new QLabel;
        buttonRow->addWidget(new QLabel(QLatin1String(entry.second)));
        buttonRow->addWidget(lamp);
        buttonRow->addSpacing(16);
        m_buttons.insert(entry.first, lamp);
    }
    buttonRow->addStretch();

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(keyBox);
    left->addWidget(buttonBox);
    left->addWidget(m_status);
    left->addStretch();
    columns->addLayout(left);
    auto *logBox = new QGroupBox(QStringLiteral("Signals"));
    auto *logLayout = new QVBoxLayout(logBox);
    m_log->setReadOnly(true);
    // Beyond 200 lines the oldest are dropped, so a long session does not grow the log without
    // limit.
    m_log->setMaximumBlockCount(200);
    logLayout->addWidget(m_log);
    columns->addWidget(logBox, 1);
    layout->addLayout(columns, 1);

    const auto onOff = [](bool on) {
        return on ? QStringLiteral("on") : QStringLiteral("off");
    };
    // Capturing by value copies onOff, which is local to this constructor, along with the page
    // pointer.
    connect(m_info, &VelModifierKeyInfo::keyPressed, this, [=](Qt::Key key, bool on) {
        log(QStringLiteral("%1 pressed %2").arg(keyName(key), onOff(on)));
    });
    connect(m_info, &VelModifierKeyInfo::keyLatched, this, [=](Qt::Key key, bool on) {
        log(QStringLiteral("%1 latched %2").arg(keyName(key), onOff(on)));
    });
    connect(m_info, &VelModifierKeyInfo::keyLocked, this, [=](Qt::Key key, bool on) {
        log(QStringLiteral("%1 locked %2").arg(keyName(key), onOff(on)));
    });
    connect(m_info, &VelModifierKeyInfo::keyAdded, this, [this](Qt::Key key) {
        log(QStringLiteral("%1 now known").arg(keyName(key)));
    });
    connect(m_info, &VelModifierKeyInfo::keyRemoved, this, [this](Qt::Key key) {
        log(QStringLiteral("%1 no longer known").arg(keyName(key)));
    });
    connect(m_info, &VelModifierKeyInfo::stateSourceChanged, this, [this] {
        log(QStringLiteral("where the states come from changed"));
    });
    connect(m_info, &VelModifierKeyInfo::buttonPressed, this, [=](Qt::MouseButton button, bool on) {
        // The number stands unless the table has a name for the button: Qt::TaskButton (0x20) is
        // logged as "32 button down".
        QString name = QString::number(button);
        for (const auto &entry : buttons) {
            if (entry.first == button) {
                name = QLatin1String(entry.second);
            }
        }
        log(QStringLiteral("%1 button %2").arg(name, on ? QStringLiteral("down") : QStringLiteral("up")));
    });
    // No signal has arrived yet, and until this call the lamps have no text at all.
    refresh();
}

int ModifierKeysPage::showcase()
{
    for (const Qt::Key key : {Qt::Key_CapsLock, Qt::Key_NumLock}) {
        // A click toggles, so a key that is locked already must be skipped or it would be
        // unlocked.
        if (m_info->knowsKey(key) && !m_info->isKeyLocked(key)) {
            // value() yields a row of null pointers for a key without a row, so the keys named
            // here must stay in the table at the top.
            m_rows.value(key).lock->click();
        }
    }
    if (m_info->knowsKey(Qt::Key_Shift) && !m_info->isKeyLatched(Qt::Key_Shift)) {
        m_rows.value(Qt::Key_Shift).latch->click();
    }
    // Milliseconds for the caller to run the event loop, so that the answers to these requests can
    // arrive before the shot.
    return 300;
}

void ModifierKeysPage::endShowcase()
{
    for (const Qt::Key key : {Qt::Key_CapsLock, Qt::Key_NumLock}) {
        // The same toggle the other way round: clicking a key that is not locked would lock it.
        if (m_info->isKeyLocked(key)) {
            m_rows.value(key).lock->click();
        }
    }
    if (m_info->isKeyLatched(Qt::Key_Shift)) {
        m_rows.value(Qt::Key_Shift).latch->click();
    }
}

void ModifierKeysPage::log(const QString &line)
{
    m_log->appendPlainText(line);
    // Each signal handler ends here, so a handler for a further signal needs no refresh of its own
    // as long as it logs.
    refresh();
}

void ModifierKeysPage::request(Qt::Key key, bool lock)
{
    // The target comes from the reported state, not from the button's check mark: with Caps Lock
    // locked, on is false and the status reads "Asked to unlock Caps Lock."
    const bool on = lock ? !m_info->isKeyLocked(key) : !m_info->isKeyLatched(key);
    const bool sent = lock ? m_info->setKeyLocked(key, on) : m_info->setKeyLatched(key, on);
    m_status->setText(sent ? QStringLiteral("Asked to %1 %2.")
                                 .arg(on ? (lock ? QStringLiteral("lock") : QStringLiteral("latch"))
                                         : (lock ? QStringLiteral("unlock") : QStringLiteral("unlatch")),
                                      keyName(key))
                           : QStringLiteral("The platform does not %1 %2.")
                                 .arg(lock ? QStringLiteral("lock") : QStringLiteral("latch"), keyName(key)));
    refresh();
}

void ModifierKeysPage::refresh()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const Qt::Key key = it.key();
        const KeyRow &row = it.value();
        const bool known = m_info->knowsKey(key);
        row.name->setEnabled(known);
        setLamp(row.pressed, m_info->isKeyPressed(key), known);
        setLamp(row.latched, m_info->isKeyLatched(key), known);
        setLamp(row.locked, m_info->isKeyLocked(key), known);
        row.latch->setEnabled(known);
        row.lock->setEnabled(known);
        // setChecked() emits toggled but not clicked, so following the state here does not send
        // another request.
        row.latch->setChecked(m_info->isKeyLatched(key));
        row.lock->setChecked(m_info->isKeyLocked(key));
        switch (m_info->stateSource(key)) {
        case VelModifierKeyInfo::NoSource:
            row.source->setText(QStringLiteral("unknown"));
            break;
        case VelModifierKeyInfo::KeyboardFocus:
            row.source->setText(QStringLiteral("keyboard, while focused"));
            break;
        case VelModifierKeyInfo::WindowSystem:
            row.source->setText(QStringLiteral("window system"));
            break;
        }
    }
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        // Mouse buttons have no known or unknown state, so their lamps keep the default and are
        // not greyed.
        setLamp(it.value(), m_info->isButtonPressed(it.key()));
    }
}
