#include "platform/CanberraBeep.h"

#include <QTest>

class TestCanberraBeep final : public QObject
{
    Q_OBJECT

private slots:
    void beepsWithoutSoundServer();
};

// Only that the call returns and nothing crashes when no sound can be made.
void TestCanberraBeep::beepsWithoutSoundServer()
{
    CanberraBeep beep;
    beep.messageBeep();
    beep.messageBeep();
}

QTEST_MAIN(TestCanberraBeep)

#include "test_canberrabeep.moc"
