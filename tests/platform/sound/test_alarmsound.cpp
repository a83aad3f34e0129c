#include "platform/sound/SdlMediaPlayer.h"
#include "tests/platform/sound/SoundSamples.h"
#include "tests/ui/alarm/AlarmRig.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

namespace {

constexpr int NoticeTimeoutMs = 15000;

QByteArray fixture(const QString &name)
{
    QFile file(QDir(QStringLiteral(FIXTURE_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An Ogg stream cut within its set-up packets: no decoder can start it.
QByteArray cutOgg()
{
    return fixture(QStringLiteral("tone.ogg")).left(200);
}

} // namespace

// The sound file that start-up picks from the program folder, played at the alarm by the real
// player into a file through SDL's disk audio driver.
class TestAlarmSound final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void soundAtTheAlarm_data();
    void soundAtTheAlarm();

private:
    QTemporaryDir m_output;
};

void TestAlarmSound::initTestCase()
{
    QVERIFY(m_output.isValid());
    QVERIFY(fixture(QStringLiteral("tone.ogg")).size() > 200);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIODELAY", "5");
}

void TestAlarmSound::soundAtTheAlarm_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("sound"); // the sound file start-up picks
    QTest::addColumn<bool>("plays");    // false: the open fails and the alarm beeps instead

    const QByteArray ogg = fixture(QStringLiteral("tone.ogg"));
    const QByteArray flac = fixture(QStringLiteral("tone.flac"));
    const QByteArray mp3 = fixture(QStringLiteral("tone.mp3"));
    QTest::newRow("ogg") << Files{{"alarm.ogg", ogg}} << "alarm.ogg" << true;
    QTest::newRow("flac") << Files{{"alarm.flac", flac}} << "alarm.flac" << true;
    QTest::newRow("mp3") << Files{{"alarm.mp3", mp3}} << "alarm.mp3" << true;
    QTest::newRow("broken ogg beeps") << Files{{"alarm.ogg", cutOgg()}} << "alarm.ogg" << false;
    QTest::newRow("the first by name among ogg, flac and mp3")
        << Files{{"c.mp3", "not a song"}, {"b.ogg", cutOgg()}, {"a.flac", flac}} << "a.flac"
        << true;
    QTest::newRow("a mid before them, even one that cannot play")
        << Files{{"a.ogg", ogg}, {"z.mid", "not a tune"}} << "z.mid" << false;
    QTest::newRow("a wav before them, even one that cannot play")
        << Files{{"a.flac", flac}, {"z.wav", "not a wave"}} << "z.wav" << false;
}

void TestAlarmSound::soundAtTheAlarm()
{
    QFETCH(Files, files);
    QFETCH(QString, sound);
    QFETCH(bool, plays);

    const QString rendered = m_output.filePath(QString::fromLatin1(QTest::currentDataTag()));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(rendered));
    SdlMediaPlayer player;
    AlarmRig rig(files);
    // The sound file by its full path in the user's folder.
    QCOMPARE(QString::fromStdString(rig.XQ->soundFile()), rig.folder.filePath(sound));
    QVERIFY(rig.XQ->UseSound);
    // The real player in place of the rig's fake one.
    auto sequence = std::make_unique<AlarmSequence>(
        *rig.XQ, *rig.XMsgDlg, player, rig.beep, rig.opener, rig.notifications);
    rig.XQ->setAlarmHandler(*sequence);
    rig.sequence = std::move(sequence);

    armAndReachAlarm(rig);
    QCOMPARE(rig.beep.beeps, 0); // a sound file is in use
    bool closedInsideDialog = false;
    rig.whenShown([&] {
        // The end of the sound closes the player while the dialog is still shown.
        closedInsideDialog = QTest::qWaitFor([&] { return !player.isOpen(); }, NoticeTimeoutMs);
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();

    QVERIFY(closedInsideDialog);
    QCOMPARE(rig.beep.beeps, plays ? 0 : 1);
    QCOMPARE(rig.XQ->UseSound, plays);
    QFile output(rendered);
    const QByteArray samples = output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
    if (plays)
        QVERIFY2(peakOf(samples) > 1000, "the sound device received only silence");
    else // the device may run for a moment before the file fails to open, but only silence
        QCOMPARE(peakOf(samples), 0);
}

QTEST_MAIN(TestAlarmSound)

#include "test_alarmsound.moc"
