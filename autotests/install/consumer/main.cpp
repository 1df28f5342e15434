// Both spellings of the public header must work for applications.
#include <VelColorUtils>
#include <velcolorutils.h>

#include <QColor>
#include <QtGlobal>

#include <cmath>
#include <cstdio>

static int failures = 0;

static void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "consumer: FAILED %s\n", what);
        ++failures;
    }
}

int main()
{
    // The package of the Qt major the application is built with, never the other's.
    check(qVersion()[0] == char('0' + QT_VERSION_MAJOR), "runs on the Qt major it was built with");

    const QColor black(Qt::black);
    const QColor white(Qt::white);

    check(std::fabs(VelColorUtils::contrastRatio(black, white) - 21.0) < 1e-12, "contrastRatio(black, white) == 21");
    check(VelColorUtils::mix(black, white, 0.5).isValid(), "mix gives a valid colour");
    check(VelColorUtils::lighten(QColor(128, 128, 128), 0.5, 1.0).red() > 128, "lighten makes grey lighter");

    const QColor orange(255, 128, 0, 200);
    qreal h = 0, c = 0, y = 0, a = 0;
    VelColorUtils::getHcy(orange, &h, &c, &y, &a);
    check(VelColorUtils::hcyColor(h, c, y, a) == orange, "getHcy and hcyColor round trip");
    check(VelColorUtils::overlayColors(black, white) == white, "overlayColors paints an opaque colour");

    if (failures == 0) {
        std::printf("consumer: ok\n");
    }
    return failures == 0 ? 0 : 1;
}
