#include "velsystemclipboard.h"

#include "qtclipboard_p.h"
#include "solvane_debug_p.h"
#include "waylandclipboardfactory_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

class VelSystemClipboardPrivate
{
public:
    qint64 m_maximumReadSize = VelSystemClipboard::defaultMaximumReadSize;
};

VelSystemClipboard::VelSystemClipboard(QObject *parent)
    : QObject(parent), d(std::make_unique<VelSystemClipboardPrivate>())
{ }

VelSystemClipboard::~VelSystemClipboard() = default;

qint64 VelSystemClipboard::maximumReadSize() const
{
    return d->m_maximumReadSize;
}

void VelSystemClipboard::setMaximumReadSize(qint64 bytes)
{
    // A QByteArray holds a little less than 2 GiB on Qt 5; past that, growing
    // it would throw instead of failing the read.
    d->m_maximumReadSize = std::clamp(bytes, qint64(0), largestMaximumReadSize);
}

VelSystemClipboard *VelSystemClipboard::instance()
{
    static VelSystemClipboard *systemClipboard = nullptr;
    static bool s_waylandChecked = false;

    // Both backends need the GUI application: a plain QCoreApplication has no
    // clipboard and no platform to ask.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QCoreApplication::closingDown()) {
        return nullptr;
    }
    if (systemClipboard) {
        return systemClipboard;
    }

    // The backend dies with its application object. Forget it then, so that a
    // later application object of the same process gets a fresh backend rather
    // than a dangling pointer.
    const auto adopt = [](VelSystemClipboard *clipboard) {
        systemClipboard = clipboard;
        QObject::connect(clipboard, &QObject::destroyed, [clipboard] {
            if (systemClipboard == clipboard) {
                systemClipboard = nullptr;
                s_waylandChecked = false;
            }
        });
        return clipboard;
    };

    if (QGuiApplication::platformName() == QLatin1String("wayland") && !s_waylandChecked) {
        s_waylandChecked = true;
        if (VelSystemClipboard *waylandClipboard = createWaylandClipboard(app)) {
            return adopt(waylandClipboard);
        }
        qCWarning(SOLVANE_LOG) << "Could not init WaylandClipboard, falling back to QtClipboard.";
    }

    return adopt(new QtClipboard(app));
}

QString VelSystemClipboard::text(QClipboard::Mode mode) const
{
    const QMimeData *data = mimeData(mode);
    if (!data) {
        return QString();
    }
    return data->text();
}
