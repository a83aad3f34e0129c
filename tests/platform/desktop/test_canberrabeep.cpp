#include "platform/desktop/CanberraBeep.h"

#include <QFile>
#include <QTest>

namespace {

bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestCanberraBeep final : public QObject
{
    Q_OBJECT

private slots:
    void beepsWithoutSoundServer();
};

// The call returns and nothing crashes when no sound can be made; the sound library is loaded by
// the first beep, not before.
void TestCanberraBeep::beepsWithoutSoundServer()
{
    CanberraBeep beep;
    QVERIFY(!loaded("libcanberra"));
    beep.messageBeep();
    QVERIFY(loaded("libcanberra"));
    beep.messageBeep();
}

QTEST_MAIN(TestCanberraBeep)

#include "test_canberrabeep.moc"
