// The language choice: Japanese only under a Japanese locale, and the catalogs that come with
// each language; the errors of the code without Qt reported in that language; the help file.
#include "app/ErrorText.h"
#include "engine/ConvertError.h"
#include "platform/process/ProgramLanguage.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using SharedError = std::shared_ptr<std::exception>;
// QTest keeps each data cell by its meta type, so the shared pointer must be declared before it
// can be a column. Pointing to the base class lets one column hold errors of several classes, and
// each keeps its own dynamic type.
Q_DECLARE_METATYPE(SharedError)

class TestProgramLanguage final : public QObject
{
    Q_OBJECT

private slots:
    void speaksJapaneseOnlyUnderAJapaneseLocale_data();
    void speaksJapaneseOnlyUnderAJapaneseLocale();
    void installsTheCatalogsOfItsLanguage_data();
    void installsTheCatalogsOfItsLanguage();
    void reportsEscapedErrorsInItsLanguage_data();
    void reportsEscapedErrorsInItsLanguage();
    void picksTheHelpFileOfItsLanguage_data();
    void picksTheHelpFileOfItsLanguage();
};

// The language part of the locale decides: "ja" without a territory counts as Japanese just as
// "ja_JP" does, and every other row expects false.
void TestProgramLanguage::speaksJapaneseOnlyUnderAJapaneseLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("ja_JP") << "ja_JP" << true;
    QTest::newRow("ja") << "ja" << true;
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("en_GB") << "en_GB" << false;
    QTest::newRow("de_DE, with no catalog of its own") << "de_DE" << false;
    QTest::newRow("zh_CN, also written in kanji") << "zh_CN" << false;
    QTest::newRow("C") << "C" << false;
    QTest::newRow("POSIX") << "POSIX" << false;
}

void TestProgramLanguage::speaksJapaneseOnlyUnderAJapaneseLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, japanese);
    // install() is not called here, so the answer has to come from the locale given to the
    // constructor alone.
    QCOMPARE(ProgramLanguage(QLocale(locale)).isJapanese(), japanese);
}

void TestProgramLanguage::installsTheCatalogsOfItsLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("qtInJapanese");
    QTest::addColumn<QString>("wednesday");

    QTest::newRow("Japanese") << "ja_JP"
                              << "スタート(&S)" << true << "水";
    QTest::newRow("English") << "en_US"
                             << "&Start" << false << "Wed";
    QTest::newRow("German speaks English, Qt too") << "de_DE"
                                                   << "&Start" << false << "Wed";
    QTest::newRow("C") << "C"
                       << "&Start" << false << "Wed";
}

// Works in two phases: inside the inner block the catalogs are installed and looked up, after it
// the same lookups must give their source texts again. translate() returns the source text when no
// catalog has an entry, which is why the Japanese caption is both the key and the expected text at
// the end.
void TestProgramLanguage::installsTheCatalogsOfItsLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(bool, qtInJapanese);
    QFETCH(QString, wednesday);

    // A default-constructed QLocale copies the current default, so this has to be taken before
    // install() runs.
    const QLocale before;
    const QString undo = QStringLiteral("&Undo");
    {
        // The braces matter: with parentheses the line would declare a function taking a QLocale.
        // The object's lifetime is the inner block, whose end triggers the clean-up checked below.
        ProgramLanguage language{QLocale(locale)};
        QVERIFY(language.install());
        QCOMPARE(QCoreApplication::translate("TXQ", "スタート(&S)"), start);
        // The input fields' context menu, from Qt's own catalog.
        const QString qtUndo = QCoreApplication::translate("QLineEdit", "&Undo");
        // Only one character of Qt's Japanese text is required, so the test does not depend on the
        // full wording. In the other languages the source text itself must come back.
        if (qtInJapanese)
            QVERIFY2(qtUndo != undo && qtUndo.contains(QChar(0x5143)), qPrintable(qtUndo));
        else
            QCOMPARE(qtUndo, undo);
        // The names count from Sunday at index 0, so index 3 is Wednesday. The method is static
        // and takes no language, so it must be called while the object above is still installed.
        QCOMPARE(QString::fromStdString(ProgramLanguage::weekdayNames()[3]), wednesday);
    }
    // The catalogs go with the object, and the default locale comes back.
    QCOMPARE(QCoreApplication::translate("TXQ", "スタート(&S)"), QStringLiteral("スタート(&S)"));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
    QCOMPARE(QLocale(), before);
}

void TestProgramLanguage::reportsEscapedErrorsInItsLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<SharedError>("error");
    QTest::addColumn<QString>("message");

    const auto refused = std::make_shared<EIniFileException>("/home/ユーザー/XQ/XQTM.ini");
    const auto convert = std::make_shared<EConvertError>(std::string(ConvertErrorText));
    const auto other = std::make_shared<std::runtime_error>("std::bad_alloc");
    // The byte E9 followed by a slash is not valid UTF-8, so the path cannot simply be decoded.
    // The message is expected to spell the byte as the four characters \xE9 and leave the rest of
    // the path as it is.
    const auto latin1 = std::make_shared<EIniFileException>("/home/ren\xe9/XQ/XQTM.ini");
    // The conversion to SharedError is needed in each row: a cell's type must match its column's,
    // and a pointer to the derived class is a different type.
    QTest::newRow("Japanese settings write")
        << "ja_JP" << SharedError(refused) << "/home/ユーザー/XQ/XQTM.ini に書き込めません";
    QTest::newRow("Japanese settings write, a Latin-1 folder shown byte for byte")
        << "ja_JP" << SharedError(latin1) << "/home/ren\\xE9/XQ/XQTM.ini に書き込めません";
    QTest::newRow("English settings write, the file name kept")
        << "en_US" << SharedError(refused)
        << "The settings could not be saved to /home/ユーザー/XQ/XQTM.ini";
    QTest::newRow("Japanese time value")
        << "ja_JP" << SharedError(convert) << "時刻に変換できない値が渡されました";
    QTest::newRow("English time value")
        << "en_US" << SharedError(convert)
        << "A time or duration in the settings file is out of range";
    QTest::newRow("another error as it is") << "en_US" << SharedError(other) << "std::bad_alloc";
}

void TestProgramLanguage::reportsEscapedErrorsInItsLanguage()
{
    QFETCH(QString, locale);
    QFETCH(SharedError, error);
    QFETCH(QString, message);
    ProgramLanguage language{QLocale(locale)};
    QVERIFY(language.install());
    // ErrorText gets only a std::exception reference and no language, so the installed object must
    // stay alive until the comparison is done.
    QCOMPARE(ErrorText(*error), message);
}

void TestProgramLanguage::picksTheHelpFileOfItsLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("englishFileThere");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Japanese, both there") << "ja_JP" << true << "XQTM.chm";
    QTest::newRow("English, both there") << "en_US" << true << "XQTM_en.chm";
    QTest::newRow("English, only the Japanese file") << "en_US" << false << "XQTM.chm";
    QTest::newRow("C, both there") << "C" << true << "XQTM_en.chm";
}

void TestProgramLanguage::picksTheHelpFileOfItsLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, englishFileThere);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. The
    // choice of help file therefore rests on which names exist, not on their contents.
    QVERIFY(QFile(folder.filePath("XQTM.chm")).open(QIODevice::WriteOnly));
    if (englishFileThere)
        QVERIFY(QFile(folder.filePath("XQTM_en.chm")).open(QIODevice::WriteOnly));

    ProgramLanguage language{QLocale(locale)};
    QVERIFY(language.install());
    // The Japanese file's path is always the one passed in. Under en_US it becomes XQTM_en.chm in
    // the same folder if that file exists, and otherwise comes back unchanged.
    QCOMPARE(ProgramLanguage::helpFile(folder.filePath("XQTM.chm")), folder.filePath(shown));
}

// Translators and the default locale need only a QCoreApplication, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestProgramLanguage)
#include "test_programlanguage.moc"
