/*
 * Checks that, once the font substitutes are installed, a font asked for by a Windows name
 * resolves to the expected free face. Each data row pairs a name with its face.
 */
#include "platform/FontSubstitutes.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFontSubstitutes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void windowsNames_data();
    void windowsNames();
};

void TestFontSubstitutes::windowsNames_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("face");

    QTest::newRow("layout font") << "MS UI Gothic"
                                 << "IPAPGothic";
    QTest::newRow("as a Japanese message file names it") << "ＭＳ UI Gothic"
                                                         << "IPAPGothic";
    QTest::newRow("fixed gothic") << "ＭＳ ゴシック"
                                  << "IPAGothic";
    QTest::newRow("digits") << "Arial"
                            << "Liberation Sans";
}

void TestFontSubstitutes::windowsNames()
{
    QFETCH(QString, asked);
    QFETCH(QString, face);
    // Without the face the match would fall to some other font, which says nothing about the
    // substitutes.
    if (!QFontDatabase::families().contains(face))
        QSKIP("the face is not installed");
    // QFontInfo reports the family really matched, not the name asked for.
    const QFontInfo info(QFont(asked, 14));
    QCOMPARE(info.family(), face);
}

QTEST_MAIN(TestFontSubstitutes)
#include "test_fontsubstitutes.moc"
