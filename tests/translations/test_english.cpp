// The program under an English locale: no Japanese character in any text of the main window, the
// alarm dialog, their boxes, the notice or the help window; captions that fit their controls and
// keep one letter each; F1 opens the English help file.
#include "platform/desktop/QtOkBoxes.h"
#include "platform/notifications/DBusNotifications.h"
#include "platform/process/ProgramLanguage.h"
#include "tests/platform/notifications/FakeNotificationServer.h"
#include "tests/ui/alarm/AlarmRig.h"
#include "ui/help/ChmHelp.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"
#include "ui/main/UpDown.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMultiMap>
#include <QRadioButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>
#include <optional>

namespace {

bool isJapanese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF)
           || (u >= 0xFF00 && u <= 0xFFEF);
}

// The texts among the given ones that hold a Japanese character.
QStringList japanese(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        if (std::any_of(text.begin(), text.end(), isJapanese))
            found << text;
    }
    return found;
}

// Every text of a window and its controls that is shown or read out: titles, captions, field
// contents, hints, tool tips, accessible names and descriptions.
QStringList textsOf(QWidget *window, const BalloonHint &hints)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QStringList texts{window->windowTitle()};
    for (QWidget *w : widgets) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->whatsThis()
              << hints.hint(w);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->text() << edit->placeholderText();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            texts << rich->toPlainText();
    }
    texts.removeAll(QString());
    return texts;
}

// The width a caption needs in its control, as the style draws it.
int neededWidth(const QWidget *control, const QString &caption)
{
    const QStyle *style = control->style();
    const int text = control->fontMetrics().size(Qt::TextShowMnemonic, caption).width();
    if (qobject_cast<const QRadioButton *>(control))
        return text + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control)
               + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control);
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
        // The start button shows its picture above the caption.
        const bool iconBeside
            = !button->icon().isNull() && !qobject_cast<const GlyphButton *>(button);
        return text + margins + (iconBeside ? button->iconSize().width() + 4 : 0);
    }
    if (qobject_cast<const QGroupBox *>(control))
        return text + 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, control);
    return text;
}

// Captions wider than their controls, as "name: needed > width".
QStringList cutOff(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QString caption;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            caption = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            caption = group->title();
        else if (auto *label = qobject_cast<QLabel *>(w))
            caption = label->text();
        if (caption.isEmpty())
            continue;
        const int needed = neededWidth(w, caption);
        if (needed > w->width())
            cut << QStringLiteral("%1: %2 > %3").arg(w->objectName()).arg(needed).arg(w->width());
    }
    return cut;
}

// The access keys of a window's buttons, each with the captions that name it. A key works only in
// its own window, so the buttons of a dialog that the window owns do not count.
QMultiMap<QKeySequence, QString> accessKeys(QWidget *window)
{
    QMultiMap<QKeySequence, QString> keys;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->window() != window)
            continue;
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (!key.isEmpty())
            keys.insert(key, button->text());
    }
    return keys;
}

QStringList repeatedKeys(QWidget *window)
{
    const QMultiMap<QKeySequence, QString> keys = accessKeys(window);
    QStringList repeated;
    for (const QKeySequence &key : keys.uniqueKeys()) {
        if (keys.count(key) > 1)
            repeated << keys.values(key).join(QStringLiteral(" / "));
    }
    return repeated;
}

struct EnglishRig : AlarmRig
{
    explicit EnglishRig(const Files &files = {})
        : AlarmRig(files, ProgramLanguage::weekdayNames())
    {}
};

} // namespace

class TestEnglish final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void mainWindowIsEnglish();
    void dialogIsEnglish();
    void captionsFitTheirControls();
    void fieldsCarryTheirUnits();
    void compactSizeEndsWithTheMinutes();
    void accessKeysStayOnePerButton();
    void dialogLettersFollowTheCaptions_data();
    void dialogLettersFollowTheCaptions();
    void engineBoxesAreEnglish();
    void qtBoxesAreEnglish_data();
    void qtBoxesAreEnglish();
    void noticeIsEnglish();
    void helpWindowIsEnglish();
    void f1OpensTheEnglishHelpFile_data();
    void f1OpensTheEnglishHelpFile();

private:
    std::optional<ProgramLanguage> m_language;
};

void TestEnglish::initTestCase()
{
    // The locale of the test's environment, as the program reads it at start-up.
    QCOMPARE(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
    m_language.emplace(QLocale::system());
    QVERIFY(!m_language->isJapanese());
    QVERIFY(m_language->install());
}

void TestEnglish::cleanupTestCase()
{
    m_language.reset();
}

void TestEnglish::mainWindowIsEnglish()
{
    EnglishRig rig;
    TXQ &XQ = *rig.XQ;
    XQ.show();
    QVERIFY(QTest::qWaitForWindowExposed(&XQ));
    const QStringList texts = textsOf(&XQ, *XQ.BalloonHint1);
    QCOMPARE(japanese(texts), QStringList());
    // 2026-12-15 is a Tuesday.
    QCOMPARE(XQ.windowTitle(), QStringLiteral("Tue 15"));
    QCOMPARE(XQ.BtnStart->text(), QStringLiteral("&Start"));
    QCOMPARE(XQ.UAH->accessibleName(), QStringLiteral("Time of day, hour"));
    QVERIFY(texts.contains(QStringLiteral("Duration, seconds: up one")));
    // The modes are named in words, and the clock row reads as a time of day: 12:00:00.
    QCOMPARE(XQ.RBjikoku->text().remove(u'&').trimmed(), XQ.RBjikoku->accessibleName());
    QCOMPARE(XQ.RBjikan->text().remove(u'&').trimmed(), XQ.RBjikan->accessibleName());
    QCOMPARE(XQ.THH->text() + XQ.Label1->text() + XQ.TMM->text() + XQ.Label2->text()
                 + XQ.TSS->text() + XQ.Label3->text().trimmed(),
             QStringLiteral("12:00:00"));
    // The colons are drawn as part of the digits, level with their middle.
    QCOMPARE(XQ.Label1->font().pixelSize(), XQ.THH->font().pixelSize());
    QVERIFY(XQ.Label1->alignment() & Qt::AlignVCenter);
    // The day caption follows the date in English too.
    rig.clock.set(2027, 1, 1, 0, 0, 1, 0);
    rig.tick(0);
    QCOMPARE(XQ.windowTitle(), QStringLiteral("Fri 1"));
}

void TestEnglish::dialogIsEnglish()
{
    EnglishRig rig;
    rig.XQ->EdAH->setText(QStringLiteral("7"));
    rig.XQ->EdAM->setText(QStringLiteral("05"));
    rig.XQ->EdAS->setText(QStringLiteral("0"));
    rig.XMsgDlg->FormShow();
    const QStringList texts = textsOf(rig.XMsgDlg.get(), *rig.XQ->BalloonHint1);
    QCOMPARE(japanese(texts), QStringList());
    // A time of day as English writes it, whatever the fields hold.
    QCOMPARE(rig.XMsgDlg->windowTitle(), QStringLiteral("Alarm at 7:05:00"));
    rig.XQ->EdAH->setText(QStringLiteral("23"));
    rig.XQ->EdAM->setText(QStringLiteral("9"));
    rig.XQ->EdAS->setText(QStringLiteral("59"));
    rig.XMsgDlg->FormShow();
    QCOMPARE(rig.XMsgDlg->windowTitle(), QStringLiteral("Alarm at 23:09:59"));
    // Without a message file the fallback text speaks English, its bold words selected.
    QVERIFY(
        rig.XMsgDlg->REd->toPlainText().contains(QStringLiteral("Data.rtf could not be read.")));
    QCOMPARE(rig.XMsgDlg->REd->textCursor().selectedText(), QStringLiteral("It's time!"));
    // File names stay as they are, and the hint holds for the fallback text too.
    QCOMPARE(rig.XQ->BalloonHint1->hint(rig.XMsgDlg->REd),
             QStringLiteral("The alarm message. Your own message goes in Data.rtf in the XQ Timer "
                            "folder."));
}

void TestEnglish::captionsFitTheirControls()
{
    EnglishRig rig;
    const QStringList cut = cutOff(rig.XQ.get()) + cutOff(rig.XMsgDlg.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // The window keeps the size of its layout.
    QCOMPARE(rig.XQ->PnlBottom->geometry(), QRect(0, 212, 224, 58));
}

// The English captions name the modes in words, so the fields get their units and marks beside
// them: the duration's "h", "min" and "s" after its spinners, the clock's colons between the time
// of day's. The fields keep their size, the two rows stand one above the other, and nothing
// overlaps or leaves the box.
void TestEnglish::fieldsCarryTheirUnits()
{
    EnglishRig rig;
    TXQ &XQ = *rig.XQ;
    const auto labelIn = [](QWidget *panel, const char *name) {
        return panel->findChild<QLabel *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    const struct
    {
        QWidget *panel;
        std::array<QLineEdit *, 3> edits;
        std::array<UpDown *, 3> spinners;
        std::array<const char *, 3> labels;
        QStringList texts;
    } rows[] = {
        {XQ.PnlJikoku,
         {XQ.EdAH, XQ.EdAM, XQ.EdAS},
         {XQ.UAH, XQ.UAM, XQ.UAS},
         {"LabelAH", "LabelAM", "LabelAS"},
         {":", ":", QString()}},
        {XQ.PnlJikan,
         {XQ.EdBH, XQ.EdBM, XQ.EdBS},
         {XQ.UBH, XQ.UBM, XQ.UBS},
         {"LabelBH", "LabelBM", "LabelBS"},
         {"h", "min", "s"}},
    };
    const QRect inside = XQ.GroupBox1->rect().adjusted(3, 0, -3, 0);
    for (const auto &row : rows) {
        QVERIFY2(inside.contains(row.panel->geometry()), qPrintable(row.panel->objectName()));
        int right = -1;
        for (std::size_t i = 0; i < 3; ++i) {
            QLineEdit *edit = row.edits[i];
            UpDown *spinner = row.spinners[i];
            QCOMPARE(edit->size(), QSize(36, 37));
            QVERIFY(edit->x() > right);
            QCOMPARE(spinner->x(), edit->geometry().right() + 1);
            right = spinner->geometry().right();
            QLabel *label = labelIn(row.panel, row.labels[i]);
            if (row.texts.at(int(i)).isEmpty()) {
                QVERIFY(!label);
                continue;
            }
            QVERIFY2(label, row.labels[i]);
            QCOMPARE(label->text(), row.texts.at(int(i)));
            QVERIFY(label->x() > right);
            QVERIFY(label->geometry().bottom() < edit->height());
            right = label->geometry().right();
        }
        QVERIFY(right < row.panel->width());
    }
    for (std::size_t i = 0; i < 3; ++i)
        QCOMPARE(rows[0].panel->x() + rows[0].edits[i]->x(),
                 rows[1].panel->x() + rows[1].edits[i]->x());
    // Between the colons, the minute and the second have two digits, as the clock writes them;
    // the duration's fields do not.
    QCOMPARE(XQ.EdAH->text() + ":" + XQ.EdAM->text() + ":" + XQ.EdAS->text(),
             QStringLiteral("12:03:00"));
    QCOMPARE(XQ.EdBM->text(), QStringLiteral("3"));
    XQ.RBjikoku->setChecked(true);
    XQ.UAS->step(-1);
    QCOMPARE(XQ.EdAS->text(), QStringLiteral("59"));
    XQ.UAS->step(1);
    QCOMPARE(XQ.EdAS->text(), QStringLiteral("00"));
    XQ.UAM->step(1);
    QCOMPARE(XQ.EdAM->text(), QStringLiteral("04"));
    // A unit is written small, a colon in the digits' size.
    QCOMPARE(labelIn(XQ.PnlJikoku, "LabelAH")->font().pixelSize(), XQ.EdAH->font().pixelSize());
    QVERIFY(labelIn(XQ.PnlJikan, "LabelBM")->font().pixelSize() < XQ.EdBM->font().pixelSize());
    // A locked mode grays its labels with its fields.
    XQ.RBjikoku->setChecked(true);
    QVERIFY(labelIn(XQ.PnlJikoku, "LabelAM")->isEnabled());
    QVERIFY(!labelIn(XQ.PnlJikan, "LabelBM")->isEnabled());
    XQ.RBjikan->setChecked(true);
    QVERIFY(!labelIn(XQ.PnlJikoku, "LabelAM")->isEnabled());
    QVERIFY(labelIn(XQ.PnlJikan, "LabelBM")->isEnabled());
}

// At compact size the seconds are cut off, and the colon after the minutes goes with them.
void TestEnglish::compactSizeEndsWithTheMinutes()
{
    EnglishRig rig;
    TXQ &XQ = *rig.XQ;
    XQ.show();
    XQ.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&XQ));
    QVERIFY(XQ.Label2->isVisibleTo(&XQ));
    QTest::keyClick(XQ.EdBM, Qt::Key_F2);
    QTRY_COMPARE(XQ.width(), XQ.minimumWidth());
    QVERIFY(XQ.Label1->isVisibleTo(&XQ));
    QVERIFY(!XQ.Label2->isVisibleTo(&XQ));
    QTest::keyClick(XQ.EdBM, Qt::Key_F3);
    QTRY_COMPARE(XQ.width(), XQ.maximumWidth());
    QVERIFY(XQ.Label2->isVisibleTo(&XQ));
}

void TestEnglish::accessKeysStayOnePerButton()
{
    EnglishRig rig;
    QCOMPARE(repeatedKeys(rig.XQ.get()), QStringList());
    QCOMPARE(repeatedKeys(rig.XMsgDlg.get()), QStringList());
    // Letters of the English words, which the help's key tables name.
    const auto key = [](QAbstractButton *button) {
        return QKeySequence::mnemonic(button->text());
    };
    QCOMPARE(key(rig.XQ->RBjikoku), QKeySequence(QStringLiteral("Alt+T")));
    QCOMPARE(key(rig.XQ->RBjikan), QKeySequence(QStringLiteral("Alt+D")));
    QCOMPARE(key(rig.XQ->BtnStart), QKeySequence(QStringLiteral("Alt+S")));
    QCOMPARE(key(rig.XQ->BtnR), QKeySequence(QStringLiteral("Alt+R")));
    QCOMPARE(key(rig.XQ->BtnQ), QKeySequence(QStringLiteral("Alt+P")));
    QCOMPARE(key(rig.XQ->BtnEnd), QKeySequence(QStringLiteral("Alt+Q")));
    // The dialog also takes these letters alone while a button has the focus.
    QCOMPARE(key(rig.XMsgDlg->BitBtn1), QKeySequence(QStringLiteral("Alt+Q")));
    QCOMPARE(key(rig.XMsgDlg->Button2), QKeySequence(QStringLiteral("Alt+H")));
}

void TestEnglish::dialogLettersFollowTheCaptions_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("helpRequests");
    QTest::newRow("Q quits") << Qt::Key_Q << int(TXMsgDlg::ResultAbort) << 0;
    QTest::newRow("H opens help") << Qt::Key_H << int(TXMsgDlg::ResultCancel) << 1;
    QTest::newRow("E, the Japanese letter, does nothing")
        << Qt::Key_E << int(TXMsgDlg::ResultCancel) << 0;
}

// In English the dialog's letters without Alt are the ones its English captions underline.
void TestEnglish::dialogLettersFollowTheCaptions()
{
    QFETCH(Qt::Key, letter);
    QFETCH(int, result);
    QFETCH(int, helpRequests);
    EnglishRig rig;
    rig.whenTakingInput([&] {
        rig.XMsgDlg->activateWindow();
        QTRY_VERIFY(rig.XMsgDlg->isActiveWindow());
        QTest::keyClick(rig.XMsgDlg->BtnOK, letter);
        if (rig.XMsgDlg->isVisible())
            rig.XMsgDlg->BtnOK->click();
    });
    QCOMPARE(rig.XMsgDlg->ShowModal(), result);
    QCOMPARE(int(rig.help.requests.size()), helpRequests);
}

void TestEnglish::engineBoxesAreEnglish()
{
    EnglishRig rig;
    TXQ &XQ = *rig.XQ;
    XQ.RBjikan->setChecked(true);
    XQ.EdBH->setText(QStringLiteral("0"));
    XQ.EdBM->setText(QStringLiteral("99"));
    XQ.BtnStartClick();
    XQ.EdBM->setText(QStringLiteral("5"));
    XQ.BtnStartClick();
    XQ.BtnQClick();

    QStringList shown;
    for (const auto &box : rig.boxes.shown)
        shown << box.kind + QLatin1Char(' ') + box.text;
    QCOMPARE(shown,
             QStringList({QStringLiteral("error Hours go from 0 to 23, and minutes and seconds "
                                         "from 0 to 59.\nA duration must be at least 1 second."),
                          QStringLiteral("information The countdown is paused. Click OK to "
                                         "resume with the remaining time.")}));
}

void TestEnglish::qtBoxesAreEnglish_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("error") << "error"
                           << "Error";
    QTest::newRow("information") << "information"
                                 << "Information";
    QTest::newRow("error report") << "report"
                                  << "XQ Timer";
}

void TestEnglish::qtBoxesAreEnglish()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QtOkBoxes boxes;
    QStringList seen;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = nullptr;
        QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
        seen << box->windowTitle();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            seen << button->text();
        box->close();
    });
    if (kind == u"error")
        boxes.error(nullptr, QStringLiteral("text"), -1, -1);
    else if (kind == u"information")
        boxes.information(nullptr, QStringLiteral("text"), -1, -1);
    else
        boxes.errorReport(QStringLiteral("text"));
    QCOMPARE(seen, QStringList({title, QStringLiteral("OK")}));
}

void TestEnglish::noticeIsEnglish()
{
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    FakeNotificationServer server;
    QVERIFY(server.start(bus.address()));
    DBusNotifications notifications(bus.address(), QStringLiteral("xqtm"));
    notifications.post(QStringLiteral("Alarm at 17:05:00"), QStringLiteral("Tea"));
    QTRY_COMPARE(server.notices.size(), 1);
    QCOMPARE(server.notices.first().appName, QStringLiteral("XQ Timer"));
    QCOMPARE(server.notices.first().actions,
             QStringList({QStringLiteral("default"), QStringLiteral("Show")}));

    // At the alarm the notice names the alarm time and the fallback message in English.
    EnglishRig rig;
    rig.XQ->show();
    rig.XQ->RBjikan->setChecked(true);
    rig.XQ->EdBH->setText(QStringLiteral("0"));
    rig.XQ->EdBM->setText(QStringLiteral("0"));
    rig.XQ->EdBS->setText(QStringLiteral("1"));
    rig.XQ->BtnStart->click();
    // A millisecond more than the duration, as the clock's readings need not meet it exactly.
    rig.tick(1001);
    QStringList posted;
    rig.whenShown([&] {
        QTRY_VERIFY(!rig.notifications.calls.isEmpty());
        posted = rig.notifications.calls;
        rig.XMsgDlg->BtnOK->click();
    });
    rig.tick();
    QCOMPARE(posted.size(), 1);
    QCOMPARE(japanese(posted), QStringList());
    QVERIFY2(posted.first().startsWith(QStringLiteral("post Alarm at 12:00:01|"))
                 && posted.first().contains(QStringLiteral("|It's time!\n")),
             qPrintable(posted.first()));
}

void TestEnglish::helpWindowIsEnglish()
{
    QTemporaryDir folder;
    ChmHelp help(folder.filePath(QStringLiteral("no-reader")));
    help.showContext(folder.filePath(QStringLiteral("XQTM_en.chm")), 0);
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"helpWindow")
            window = w;
    }
    QVERIFY(window);
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    QVERIFY(browser);
    QTRY_VERIFY(!browser->toPlainText().contains(QStringLiteral("Loading")));
    QVERIFY2(browser->toPlainText().contains(QStringLiteral("could not be opened")),
             qPrintable(browser->toPlainText()));
    QStringList texts{window->windowTitle(), browser->toPlainText()};
    for (QAction *action : window->findChild<QToolBar *>()->actions())
        texts << action->text();
    texts << window->findChild<QDockWidget *>()->windowTitle();
    QCOMPARE(japanese(texts), QStringList());
    QCOMPARE(texts.mid(2), QStringList({"Contents", "Back", "Forward", "Contents"}));
    QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
    window->close();
}

void TestEnglish::f1OpensTheEnglishHelpFile_data()
{
    QTest::addColumn<bool>("englishFileThere");
    QTest::addColumn<QString>("opened");
    QTest::newRow("English help there") << true << "XQTM_en.chm";
    QTest::newRow("only the Japanese help") << false << "XQTM.chm";
}

void TestEnglish::f1OpensTheEnglishHelpFile()
{
    QFETCH(bool, englishFileThere);
    QFETCH(QString, opened);
    Files files{{QStringLiteral("XQTM.chm"), QByteArray("ja")}};
    if (englishFileThere)
        files.append({QStringLiteral("XQTM_en.chm"), QByteArray("en")});
    EnglishRig rig(files);
    const QString file = rig.folder.filePath(opened);

    QTest::keyClick(rig.XQ.get(), Qt::Key_F1);
    rig.whenTakingInput([&] {
        QTest::keyClick(rig.XMsgDlg->BtnOK, Qt::Key_F1);
        rig.XMsgDlg->Button2->click();
        rig.XMsgDlg->BtnOK->click();
    });
    rig.XMsgDlg->ShowModal();
    const std::vector<std::pair<QString, int>> expected{{file, 0}, {file, 200}, {file, 0}};
    QCOMPARE(rig.help.requests, expected);
}

QTEST_MAIN(TestEnglish)
#include "test_english.moc"
