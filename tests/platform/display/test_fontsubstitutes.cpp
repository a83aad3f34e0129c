/*
 * Checks which faces Qt is told to use when a Windows font name is asked for. The set-up installs
 * the substitutes once into QFont's table, which the whole process shares, and the data rows then
 * read that table without changing it. A row pairs one Windows name with its faces in order of
 * preference.
 */
#include "platform/display/FontSubstitutes.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFontSubstitutes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsNames_data();
    void windowsNames();
};

void TestFontSubstitutes::initTestCase()
{
    // Qt's own table starts empty, whatever the system's font configuration maps on its side.
    QVERIFY(QFont::substitutes(QStringLiteral("MS UI Gothic")).isEmpty());
    installFontSubstitutes();
}

void TestFontSubstitutes::windowsNames_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("faces");

    const QStringList proportionalGothic{"IPAPGothic", "Noto Sans CJK JP"};
    QTest::newRow("layout font") << "MS UI Gothic" << proportionalGothic;
    // The full-width letters make this a different string from the row above, so it needs an entry
    // of its own.
    QTest::newRow("as a Japanese message file names it") << "ＭＳ UI Gothic" << proportionalGothic;
    QTest::newRow("fixed gothic") << "ＭＳ ゴシック"
                                  << QStringList{"IPAGothic", "Noto Sans Mono CJK JP"};
    QTest::newRow("mincho, then a gothic")
        << "ＭＳ Ｐ明朝" << QStringList{"IPAPMincho", "Noto Serif CJK JP", "IPAPGothic"};
    QTest::newRow("newer gothic") << "メイリオ" << QStringList{"Noto Sans CJK JP", "IPAPGothic"};
    QTest::newRow("digits") << "Arial" << QStringList{"Liberation Sans"};
    QTest::newRow("serif") << "Times New Roman" << QStringList{"Liberation Serif"};
    QTest::newRow("fixed") << "Courier New" << QStringList{"Liberation Mono"};
}

void TestFontSubstitutes::windowsNames()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, faces);
    // Qt keeps the names in lower case.
    QStringList lowered;
    for (const QString &face : std::as_const(faces))
        lowered << face.toLower();
    // The whole list is compared, so a missing, extra or reordered face fails: Arial must give
    // exactly "liberation sans".
    QCOMPARE(QFont::substitutes(asked), lowered);
    // A font asked for by the Windows name gets the first face where it is installed.
    if (QFontDatabase::families().contains(faces.first()))
        QCOMPARE(QFontInfo(QFont(asked, 14)).family(), faces.first());
}

QTEST_MAIN(TestFontSubstitutes)
#include "test_fontsubstitutes.moc"
