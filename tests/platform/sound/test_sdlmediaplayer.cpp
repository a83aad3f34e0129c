/*
 * Tests the SDL media player end to end by letting SDL's disk audio driver write the played
 * samples to a raw file, so that sound, silence and stopping can be measured without a sound card.
 * initTestCase fills a temporary folder with good and broken sound files and makes it the working
 * folder, so the tests name files relatively. Before each test the old output is removed and the
 * driver settings are put back, since some tests slow the driver or replace it. Notices of a
 * sound's end need a running event loop, which one test holds back on purpose.
 */
#include "platform/sound/SdlMediaPlayer.h"
#include "tests/RemoveTree.h"
#include "tests/platform/sound/SoundSamples.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <numbers>

namespace {

// An upper limit, not a fixed delay: the waits that use it end as soon as their condition holds.
constexpr int NoticeTimeoutMs = 15000;

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    // The length is given because the bytes may be zero: 1 is stored as 01 00, and both bytes must
    // go in.
    out.append(bytes, 2);
}

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// 16-bit mono PCM holding a 440 Hz sine.
QByteArray sineWave(double seconds)
{
    constexpr quint32 rate = 22050;
    // One second gives 22050 frames, or 44100 bytes at two bytes a frame.
    const auto frames = static_cast<quint32>(seconds * rate);
    QByteArray samples;
    for (quint32 i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * 440.0 * i / rate;
        // The peak of 12000 stays inside the 16-bit range and far above the 1000 that
        // playsOnceAndNotifies asks of the output. The inner cast makes a signed sample; the outer
        // one keeps its bit pattern for appendLe16.
        appendLe16(samples, static_cast<quint16>(static_cast<qint16>(12000.0 * std::sin(phase))));
    }
    QByteArray file("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. One second gives 36 + 44100 = 44136.
    appendLe32(file, static_cast<quint32>(36 + samples.size()));
    file.append("WAVEfmt ");
    appendLe32(file, 16);
    appendLe16(file, 1); // PCM
    appendLe16(file, 1); // mono
    appendLe32(file, rate);
    // Bytes per second, then bytes per frame and bits per sample; for 16-bit mono these are 44100,
    // 2 and 16.
    appendLe32(file, rate * 2);
    appendLe16(file, 2);
    appendLe16(file, 16);
    file.append("data");
    appendLe32(file, static_cast<quint32>(samples.size()));
    return file + samples;
}

// Format 0, one track, 96 ticks per quarter at the default 120 bpm: C, E and G on the piano,
// a quarter second each.
QByteArray threeNotes()
{
    // clang-format off
    static const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 31,
        0x00, 0xC0, 0,
        0x00, 0x90, 60, 100,  48, 0x80, 60, 64,
        0x00, 0x90, 64, 100,  48, 0x80, 64, 64,
        0x00, 0x90, 67, 100,  48, 0x80, 67, 64,
        0x00, 0xFF, 0x2F, 0,
    };
    // clang-format on
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// The same header that sineWave writes, for no samples at all. Apart from the empty data, only the
// format tag differs from plain PCM, so the file passes as RIFF and WAVE and the encoding is what
// is left to refuse.
QByteArray waveWithUnknownEncoding()
{
    QByteArray file("RIFF");
    appendLe32(file, 36);
    file.append("WAVEfmt ");
    appendLe32(file, 16);
    appendLe16(file, 0x1234);
    appendLe16(file, 1);
    appendLe32(file, 22050);
    appendLe32(file, 44100);
    appendLe16(file, 2);
    appendLe16(file, 16);
    file.append("data");
    appendLe32(file, 0);
    return file;
}

// Tells whether a library is loaded into this process, by looking for its name among the mapped
// files. It also gives false when the map cannot be read, so a check for absence needs a later
// check for presence beside it.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// "réveil.wav" in Latin-1 and "メモ.wav" in Shift_JIS, as an old disk holds them.
#define LatinName "r\xe9veil.wav"
#define ShiftJisName "\x83\x81\x83\x82.wav"
// A macro, so that the preprocessor leaves two adjacent literals that the compiler joins:
// LatinFolder "/tone.wav" becomes one path.
#define LatinFolder "caf\xe9"

// A file in the working folder, by the bytes of its name.
void writeRawFile(const char *name, const QByteArray &contents)
{
    // The POSIX call takes the name as plain bytes, with no conversion through QString. O_EXCL
    // makes it fail if the name already exists, so no earlier file is overwritten.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY2(fd >= 0, name);
    QCOMPARE(::write(fd, contents.constData(), static_cast<std::size_t>(contents.size())),
             static_cast<ssize_t>(contents.size()));
    ::close(fd);
}

} // namespace

class TestSdlMediaPlayer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order they are declared, so this one has to stay ahead of
    // every test that opens a sound; otherwise the mixer would already be mapped.
    void mixerIsLoadedByTheFirstSound();
    void playsOnceAndNotifies_data();
    void playsOnceAndNotifies();
    void failedOpenLeavesPlayerClosed_data();
    void failedOpenLeavesPlayerClosed();
    void closeStopsPlayingWithoutNotice();
    void closeWhenClosedDoesNothing();
    void staleNoticeDoesNotReachNextPlay();
    void playWhenClosedFails();
    void oneDeviceHolderAtATime();
    void unusableAudioDriver_data();
    void unusableAudioDriver();

private:
    void writeFile(const QString &name, const QByteArray &contents);
    QByteArray rendered() const;
    void useDiskDriver(int msPerBuffer);

    QTemporaryDir m_dir;
    // Where the disk driver writes its samples. The path is set in initTestCase, and init removes
    // the file before each test.
    QString m_diskFile;
};

void TestSdlMediaPlayer::cleanupTestCase()
{
    removeTree(m_dir.path());
}

void TestSdlMediaPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before writeRawFile and the mkdir calls with relative names, and the tests later
    // open their sounds by relative names too.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_diskFile = m_dir.filePath(QStringLiteral("rendered.raw"));

    writeFile(QStringLiteral("tone.wav"), sineWave(0.3));
    writeFile(QStringLiteral("LOUD.WAV"), sineWave(0.2));
    writeFile(QStringLiteral("long.wav"), sineWave(1.0));
    writeFile(QStringLiteral("tune.mid"), threeNotes());
    QVERIFY(QDir().mkpath(QStringLiteral("sounds")));
    writeFile(QStringLiteral("sounds/tune.mid"), threeNotes());

    QVERIFY(QDir().mkdir(QStringLiteral("old.wav")));
    writeFile(QStringLiteral("notes.mid"), "This is a text file, not a tune.\n");
    // The size field, 0x24 or 36, agrees with the 44 bytes of the file, so only the form type WAVX
    // is wrong. The explicit length keeps the zero bytes, at which a plain C string would end.
    writeFile(QStringLiteral("riff.wav"),
              QByteArray("RIFF\x24\0\0\0WAVX", 12) + QByteArray(32, 'x'));
    writeFile(QStringLiteral("unknown.wav"), waveWithUnknownEncoding());
    // A size of 4 covers just the word "WAVE": the file is consistent but has neither a format nor
    // a data chunk.
    writeFile(QStringLiteral("bare.wav"), QByteArray("RIFF\x04\0\0\0WAVE", 12));
    writeFile(QStringLiteral("empty.wav"), QByteArray());
    writeFile(QStringLiteral("tune.wav"), threeNotes());
    // The bytes after the tag make the header length read as 0xFFFFFFFF.
    writeFile(QStringLiteral("broken.mid"), QByteArray("MThd") + QByteArray(40, '\xff'));
    // These two hold proper PCM waves, so their contents alone would be playable; the extension is
    // what has to make open() fail.
    writeFile(QStringLiteral("wave.ogg"), sineWave(0.1));
    writeFile(QStringLiteral("tone.aiff"), sineWave(0.1));
    const QDir fixtures(QStringLiteral(FIXTURE_DIR));
    for (const char *name : {"tone.ogg", "tone.flac", "tone.mp3"})
        QVERIFY(QFile::copy(fixtures.filePath(name), m_dir.filePath(name)));
    QVERIFY(QFile::copy(fixtures.filePath("tone.ogg"), m_dir.filePath("SONG.OGG")));
    QFile oggFixture(fixtures.filePath("tone.ogg"));
    QVERIFY(oggFixture.open(QIODevice::ReadOnly));
    const QByteArray ogg = oggFixture.readAll();
    QVERIFY(ogg.size() > 200);
    // Cut within the Vorbis set-up packets: an Ogg stream no decoder can start.
    writeFile(QStringLiteral("cut.ogg"), ogg.left(200));
    writeFile(QStringLiteral("broken.ogg"), QByteArray("OggS") + QByteArray(60, '\x5a'));
    writeFile(QStringLiteral("broken.flac"), QByteArray("fLaC") + QByteArray(60, '\x5a'));
    // A complete ID3 header of 10 bytes announcing an empty tag, then zeros in which no MPEG frame
    // begins.
    writeFile(QStringLiteral("broken.mp3"),
              QByteArray("ID3\x03\0\0\0\0\0\0", 10) + QByteArray(60, '\0'));
    writeFile(QStringLiteral("text.mp3"), "This is a text file, not a song.\n");
    for (const char *name : {LatinName, ShiftJisName})
        writeRawFile(name, sineWave(0.3));
    QCOMPARE(::mkdir(LatinFolder, 0700), 0);
    writeRawFile(LatinFolder "/tone.wav", sineWave(0.3));
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang the test
    // instead of failing.
    QCOMPARE(
        mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
}

void TestSdlMediaPlayer::init()
{
    // rendered() must not return samples left by an earlier test.
    QFile::remove(m_diskFile);
    useDiskDriver(5);
}

void TestSdlMediaPlayer::cleanup()
{
    qunsetenv("SDL_AUDIODRIVER");
}

// Runs first: nothing before has opened a sound.
void TestSdlMediaPlayer::mixerIsLoadedByTheFirstSound()
{
    SdlMediaPlayer player;
    QVERIFY(!mapped("libSDL2_mixer"));
    // A file refused before the device is needed loads nothing.
    player.setFileName("notes.mid");
    QVERIFY(!player.open());
    QVERIFY(!mapped("libSDL2_mixer"));
    player.setFileName("tone.wav");
    // The player is still open when it goes out of scope, and the next test opens another, so its
    // destructor has to give the device back.
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    QVERIFY(mapped("libSDL2_mixer"));
}

void TestSdlMediaPlayer::playsOnceAndNotifies_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("wave") << QByteArray("tone.wav");
    QTest::newRow("upper-case extension") << QByteArray("LOUD.WAV");
    QTest::newRow("midi") << QByteArray("tune.mid");
    QTest::newRow("relative name in a subfolder") << QByteArray("sounds/tune.mid");
    QTest::newRow("ogg vorbis") << QByteArray("tone.ogg");
    QTest::newRow("upper-case SONG.OGG") << QByteArray("SONG.OGG");
    QTest::newRow("flac") << QByteArray("tone.flac");
    QTest::newRow("mp3") << QByteArray("tone.mp3");
    // Names from an old disk: the bytes are not UTF-8.
    QTest::newRow("Latin-1 name") << QByteArray(LatinName);
    QTest::newRow("Shift_JIS name") << QByteArray(ShiftJisName);
    QTest::newRow("Latin-1 folder") << QByteArray(LatinFolder "/tone.wav");
}

void TestSdlMediaPlayer::playsOnceAndNotifies()
{
    QFETCH(QByteArray, name);
    SdlMediaPlayer player;
    int closes = 0;
    // Connected before the spy, so for each notice this slot runs first. By the time the spy has
    // counted one, the player is already closed, and closing from inside the notice is tested as
    // well.
    connect(&player, &MediaPlayer::notify, &player, [&player, &closes] {
        ++closes;
        player.close();
    });
    QSignalSpy notices(&player, &MediaPlayer::notify);

    player.setFileName(name.toStdString());
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    QVERIFY(player.isOpen());
    QVERIFY(player.play());

    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, NoticeTimeoutMs);
    QVERIFY(!player.isOpen());
    // Leaves time for a second notice, which would show up in both counts.
    QTest::qWait(200);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(closes, 1);
    // Pure silence has a peak of 0, and so does a missing output file, because rendered() then
    // returns no bytes.
    QVERIFY2(peakOf(rendered()) > 1000, "the sound device received only silence");
}

void TestSdlMediaPlayer::failedOpenLeavesPlayerClosed_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("no file name") << QByteArray();
    QTest::newRow("missing file") << QByteArray("absent.wav");
    QTest::newRow("folder named like a sound") << QByteArray("old.wav");
    QTest::newRow("named pipe") << QByteArray("pipe.wav");
    QTest::newRow("text file named .mid") << QByteArray("notes.mid");
    QTest::newRow("midi file named .wav") << QByteArray("tune.wav");
    QTest::newRow("RIFF without WAVE") << QByteArray("riff.wav");
    QTest::newRow("wave of unknown encoding") << QByteArray("unknown.wav");
    QTest::newRow("wave without chunks") << QByteArray("bare.wav");
    QTest::newRow("empty file") << QByteArray("empty.wav");
    QTest::newRow("midi header then garbage") << QByteArray("broken.mid");
    QTest::newRow("wave named .ogg") << QByteArray("wave.ogg");
    QTest::newRow("ogg cut in its set-up") << QByteArray("cut.ogg");
    QTest::newRow("ogg header then garbage") << QByteArray("broken.ogg");
    QTest::newRow("flac header then garbage") << QByteArray("broken.flac");
    QTest::newRow("mp3 tag then nothing") << QByteArray("broken.mp3");
    QTest::newRow("text file named .mp3") << QByteArray("text.mp3");
    QTest::newRow("other extension") << QByteArray("tone.aiff");
    QTest::newRow("missing Latin-1 name") << QByteArray("absent\xe9.wav");
}

// After a failed open the player must behave as if never opened: play() refuses, close() does no
// harm and no notice comes. The error text must be there for every row, even for the empty name.
void TestSdlMediaPlayer::failedOpenLeavesPlayerClosed()
{
    QFETCH(QByteArray, name);
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setFileName(name.toStdString());

    QVERIFY(!player.open());
    QVERIFY(!player.errorString().isEmpty());
    QVERIFY(!player.isOpen());
    QVERIFY(!player.play());
    player.close();
    QTest::qWait(50);
    QCOMPARE(notices.count(), 0);

    // The failure released everything: the device can be opened again.
    player.setFileName("tone.wav");
    QVERIFY2(player.open(), qPrintable(player.errorString()));
}

void TestSdlMediaPlayer::closeStopsPlayingWithoutNotice()
{
    // 200 ms per 46 ms buffer: the one-second sound would take over four seconds to render.
    useDiskDriver(200);
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setFileName("long.wav");
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    QVERIFY(player.play());
    QTest::qWait(300);

    player.close();
    QVERIFY(!player.isOpen());
    const qsizetype stoppedAt = rendered().size();
    // One second at 44100 frames of two channels with two bytes each is 176400 bytes. After 300 ms
    // at this pace only a few buffers of about 8 KB are out, well below the 88200 allowed.
    constexpr qsizetype wholeSound = 44100 * 2 * 2;
    QVERIFY(stoppedAt < wholeSound / 2);
    // Longer than two of the slowed buffers, so a device still running would have made the file
    // grow.
    QTest::qWait(500);
    QCOMPARE(rendered().size(), stoppedAt);
    QCOMPARE(notices.count(), 0);
}

void TestSdlMediaPlayer::closeWhenClosedDoesNothing()
{
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.close();
    QVERIFY(!player.isOpen());

    player.setFileName("tone.wav");
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    player.close();
    player.close();
    QVERIFY(!player.isOpen());
    QTest::qWait(50);
    QCOMPARE(notices.count(), 0);
}

void TestSdlMediaPlayer::staleNoticeDoesNotReachNextPlay()
{
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setFileName("tone.wav");
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    QVERIFY(player.play());
    // Without running the event loop, so that the notice for the end of this play stays queued.
    // The mixer posts it in the same pass that hands over the last samples.
    constexpr qsizetype wholeTone = qsizetype(0.3 * 44100) * 2 * 2;
    for (int waited = 0; rendered().size() < wholeTone && waited < NoticeTimeoutMs; waited += 50)
        QThread::msleep(50);
    QVERIFY(rendered().size() >= wholeTone);
    // The sleep gives the mixer time to post the notice, still without delivering it. close() then
    // runs with that notice pending.
    QThread::msleep(100);
    player.close();

    // The slow driver keeps the second sound from ending within the 300 ms wait, so any notice
    // counted there would belong to the first play.
    useDiskDriver(200);
    player.setFileName("long.wav");
    QVERIFY2(player.open(), qPrintable(player.errorString()));
    QVERIFY(player.play());
    QTest::qWait(300);
    QCOMPARE(notices.count(), 0);
    player.close();
}

void TestSdlMediaPlayer::playWhenClosedFails()
{
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setFileName("tone.wav");
    QVERIFY(!player.play());
    QTest::qWait(50);
    QCOMPARE(notices.count(), 0);
}

void TestSdlMediaPlayer::oneDeviceHolderAtATime()
{
    SdlMediaPlayer first;
    SdlMediaPlayer second;
    first.setFileName("tone.wav");
    second.setFileName("tune.mid");

    QVERIFY2(first.open(), qPrintable(first.errorString()));
    QVERIFY(!second.open());
    // The refused second player must leave the first one's hold on the device untouched.
    QVERIFY(first.isOpen());
    first.close();
    QVERIFY2(second.open(), qPrintable(second.errorString()));
}

void TestSdlMediaPlayer::unusableAudioDriver_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::newRow("no such driver") << QByteArray("xq-no-such-driver");
    QTest::newRow("dummy") << QByteArray("dummy");
}

// Either outcome is accepted, since it depends on SDL: the open works and the sound runs to its
// notice, or it fails with an error text. In both cases the player ends up closed and can open
// again once the driver is usable.
void TestSdlMediaPlayer::unusableAudioDriver()
{
    QFETCH(QByteArray, driver);
    qputenv("SDL_AUDIODRIVER", driver);
    SdlMediaPlayer player;
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setFileName("tone.wav");

    if (player.open()) {
        QVERIFY(player.play());
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, NoticeTimeoutMs);
        player.close();
    } else {
        QVERIFY(!player.errorString().isEmpty());
        QVERIFY(!player.isOpen());
    }
    QVERIFY(!player.isOpen());

    useDiskDriver(5);
    // The file name is not set again: it has to outlive the failure or the close.
    QVERIFY2(player.open(), qPrintable(player.errorString()));
}

void TestSdlMediaPlayer::writeFile(const QString &name, const QByteArray &contents)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray TestSdlMediaPlayer::rendered() const
{
    QFile file(m_diskFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings are read when SDL opens its device, so call this before open(); a sound already
// playing keeps its pace. A larger delay per buffer slows the rendering.
void TestSdlMediaPlayer::useDiskDriver(int msPerBuffer)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_diskFile));
    qputenv("SDL_DISKAUDIODELAY", QByteArray::number(msPerBuffer));
}

// No window system is needed, but the core application is, for the event loop that delivers
// notices.
QTEST_GUILESS_MAIN(TestSdlMediaPlayer)

#include "test_sdlmediaplayer.moc"
