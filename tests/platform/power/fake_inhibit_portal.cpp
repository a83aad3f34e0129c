// A stand-in desktop portal for end-to-end tests: owns org.freedesktop.portal.Desktop on the bus
// of DBUS_SESSION_BUS_ADDRESS with the inhibit interface, and writes one line to EVENTS_FILE for
// each thing a caller does:
//
//   inhibit FLAGS REASON   a request was made (FLAGS in decimal, 4 for suspend)
//   close REASON           the caller closed the request (Request.Close)
//   gone REASON            the caller left the bus with the request still open, which ends it
//
// EVENTS_FILE is made, empty, once the name is owned; the program runs until it is killed.
#include "tests/platform/power/FakeInhibitPortal.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_inhibit_portal EVENTS_FILE\n");
        return 2;
    }
    FakeInhibitPortal portal(QStringLiteral("portal"));
    if (!portal.start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))) {
        std::fprintf(stderr, "fake_inhibit_portal: cannot own the portal's name on the bus\n");
        return 1;
    }
    QFile events(QFile::decodeName(argv[1]));
    if (!events.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "fake_inhibit_portal: cannot write %s\n", argv[1]);
        return 1;
    }
    const auto write = [&events](const QString &line) {
        QString oneLine = line;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        events.write((oneLine + QLatin1Char('\n')).toUtf8());
    };
    QObject::connect(
        &portal, &FakeInhibitPortal::inhibited, [&](uint flags, const QString &reason) {
            write(QStringLiteral("inhibit %1 %2").arg(flags).arg(reason));
        });
    QObject::connect(&portal, &FakeInhibitPortal::requestClosed, [&](const QString &reason) {
        write(QStringLiteral("close ") + reason);
    });
    QObject::connect(&portal, &FakeInhibitPortal::callerGone, [&](const QString &reason) {
        write(QStringLiteral("gone ") + reason);
    });
    return app.exec();
}
