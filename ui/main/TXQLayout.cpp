#include "ui/main/TXQ.h"

#include "resources/Picture.h"

#include "engine/TickSchedule.h"
#include "platform/display/WindowPictures.h"
#include "platform/help/Help.h"
#include "platform/process/ProgramLanguage.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitEdit.h"
#include "ui/main/DigitLabel.h"
#include "ui/main/DoorIcon.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/MakeControl.h"
#include "ui/main/TitledBox.h"
#include "ui/main/UpDown.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

QFont uiFont(int pixelSize)
{
    QFont font;
    // Families that Linux machines have: a name that none has costs a fallback lookup at every
    // request.
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont digitFont(int pixelSize)
{
    QFont font;
    // Digits only: nothing to look for in other fonts.
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setPixelSize(pixelSize);
    return font;
}

DigitLabel *makeDigits(QWidget *parent, const char *name, int x, const char *initial)
{
    auto *label = makeControl<DigitLabel>(
        parent, name, QRect(x, 3, 43, 40), QString::fromLatin1(initial), MakeWindowPictures());
    label->setFont(digitFont(38));
    return label;
}

// Whether a clock unit's caption is one mark between the numbers, such as the colon of a time.
bool isMark(const QString &caption)
{
    const QString mark = caption.trimmed();
    return mark.size() == 1 && mark.front().isPunct();
}

QLabel *makeUnit(QWidget *parent, const char *name, int x, const QString &caption)
{
    auto *label = makeControl<QLabel>(parent, name, QRect(x, 3, 13, 39), caption);
    label->setTextFormat(Qt::PlainText);
    // A mark is drawn as part of the digits: their size, level with their middle.
    if (isMark(caption)) {
        label->setFont(digitFont(38));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    label->setFont(uiFont(13));
    label->setWordWrap(true);
    // The caption's first two lines are blank, so the unit sits level with the digits' bottom.
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

// A mark between the minutes and the seconds has nothing to lead to while the window is too
// narrow to show any of the seconds (the compact size): it is hidden then, so that the clock does
// not end in a colon, and shown again once the window is wider.
class MarkBeforeSeconds final : public QObject
{
public:
    MarkBeforeSeconds(QLabel *mark, QWidget *seconds, QWidget *window)
        : QObject(mark)
        , m_mark(mark)
        , m_seconds(seconds)
        , m_window(window)
    {
        window->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        m_mark->setVisible(m_window->width() > m_seconds->mapTo(m_window, QPoint(0, 0)).x());
    }

    QLabel *m_mark;
    QWidget *m_seconds;
    QWidget *m_window;
};

// A field of a mode and the label that follows its spinner: a unit ("min"), or a mark (":").
struct LabeledField
{
    QLineEdit *edit;
    UpDown *spinner;
    const char *name;
    QString label;
};

struct FieldRow
{
    QWidget *panel;
    std::array<LabeledField, 3> fields;
};

// Both modes' fields laid out alike from their panels' left edges, each label after its spinner,
// so that the rows' fields stand one above the other. The fields and spinners keep their size; a
// unit stands on the line of its field's digits, a mark is drawn in the digits' size, level with
// their middle; the space after a field is the wider of the two rows' labels there. The panels
// narrow or widen to what they need and move left, no further than leftmost, to keep their right
// edges inside the box.
void placeWithLabels(const std::array<FieldRow, 2> &rows, int leftmost)
{
    constexpr int BeforeLabel = 1;
    constexpr int AfterLabel = 4;
    const QFont unitFont = uiFont(12);
    const QFont &digitFont = rows.front().fields.front().edit->font();
    const auto fontOf = [&](const QString &label) {
        return isMark(label) ? digitFont : unitFont;
    };
    std::array<int, 3> widths{};
    for (const FieldRow &row : rows) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const QString &label = row.fields[i].label;
            widths[i] = std::max(widths[i], QFontMetrics(fontOf(label)).size(0, label).width());
        }
    }
    for (const FieldRow &row : rows) {
        const int height = row.fields.front().edit->height();
        const QFontMetrics digits(digitFont);
        const QFontMetrics units(unitFont);
        const int baseline = (height - digits.height() + 1) / 2 + digits.ascent();
        int x = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const LabeledField &field = row.fields[i];
            field.edit->move(x, 0);
            field.spinner->move(x + field.edit->width(), 0);
            x += field.edit->width() + field.spinner->width() + BeforeLabel;
            if (!field.label.isEmpty()) {
                const bool mark = isMark(field.label);
                const QRect place
                    = mark ? QRect(x, 0, widths[i], height)
                           : QRect(x, baseline - units.ascent(), widths[i], units.height());
                auto *label
                    = makeControl<QLabel>(row.panel, field.name, place, field.label.trimmed());
                label->setTextFormat(Qt::PlainText);
                label->setFont(fontOf(field.label));
                label->setAlignment(mark ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            }
            x += widths[i] + AfterLabel;
        }
        const int width = x - AfterLabel;
        // The box's frame and a few pixels inside it stay clear.
        const int right = row.panel->parentWidget()->width() - 5;
        const int left = std::max(leftmost, std::min(row.panel->x(), right - width));
        row.panel->setGeometry(left, row.panel->y(), width, row.panel->height());
    }
}

QLineEdit *makeEdit(QWidget *parent, const char *name, int x, const char *initial)
{
    auto *edit
        = makeControl<DigitEdit>(parent, name, QRect(x, 0, 36, 37), QString::fromLatin1(initial));
    edit->setFont(digitFont(26));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaxLength(2);
    edit->setValidator(new TwoDigitValidator(edit));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

} // namespace

void TXQ::buildLayout()
{
    setObjectName(QStringLiteral("XQ"));
    setWindowTitle(QStringLiteral("XQ"));
    setFont(uiFont(14));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(224, 272);

    PnlTop = makeControl<QWidget>(this, "PnlTop", QRect(0, 0, 224, 46));
    PnlTopLeft = makeControl<QWidget>(PnlTop, "PnlTopLeft", QRect(0, 0, 24, 46));
    BtnMini = makeControl<QToolButton>(PnlTopLeft, "BtnMini", QRect(0, 0, 24, 22));
    BtnMini->setIcon(PictureIcon(QStringLiteral(":/pictures/btnmini")));
    BtnMax = makeControl<QToolButton>(PnlTopLeft, "BtnMax", QRect(0, 24, 24, 22));
    BtnMax->setIcon(PictureIcon(QStringLiteral(":/pictures/btnmax")));
    for (QToolButton *b : {BtnMini, BtnMax}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
    }
    //: How the clock writes its minutes and seconds: %1 is the number without a leading zero, %2
    //: the same in two digits.
    m_clockDigits = tr("%1", "clock minutes and seconds");
    THH = makeDigits(PnlTop, "THH", 28, "23");
    //: The mark after the clock's hours; the label is one character wide and shows its last line.
    //: A single punctuation mark, such as a colon, is drawn in the digits' size between them.
    Label1 = makeUnit(PnlTop, "Label1", 74, tr("　　時", "clock unit"));
    TMM = makeDigits(PnlTop, "TMM", 91, "59");
    //: The mark after the clock's minutes.
    Label2 = makeUnit(PnlTop, "Label2", 137, tr("　　分", "clock unit"));
    TSS = makeDigits(PnlTop, "TSS", 154, "59");
    //: The mark after the clock's seconds.
    Label3 = makeUnit(PnlTop, "Label3", 200, tr("　　秒", "clock unit"));
    if (isMark(Label2->text()))
        new MarkBeforeSeconds(Label2, TSS, this);

    GroupBox1 = makeControl<TitledBox>(
        this, "GroupBox1", QRect(3, 52, 218, 157), tr(" タイマーをセットする "));
    //: The mode that sets the alarm at a time of day. The squares picture the fields below in
    //: Japanese; a translation names the mode in words.
    RBjikoku = makeControl<QRadioButton>(
        GroupBox1, "RBjikoku", QRect(8, 19, 205, 17), tr(" □時□分□秒\"に\"(&A)"));
    PnlJikoku = makeControl<QWidget>(GroupBox1, "PnlJikoku", QRect(24, 42, 189, 37));
    EdAH = makeEdit(PnlJikoku, "EdAH", 0, "23");
    UAH = makeControl<UpDown>(PnlJikoku, "UAH", QRect(36, 0, 17, 37), EdAH, 23);
    EdAM = makeEdit(PnlJikoku, "EdAM", 65, "55");
    UAM = makeControl<UpDown>(PnlJikoku, "UAM", QRect(101, 0, 17, 37), EdAM, 59);
    EdAS = makeEdit(PnlJikoku, "EdAS", 129, "59");
    UAS = makeControl<UpDown>(PnlJikoku, "UAS", QRect(165, 0, 17, 37), EdAS, 59);

    //: The mode that sets the alarm after a duration. The squares picture the fields below in
    //: Japanese; a translation names the mode in words.
    RBjikan = makeControl<QRadioButton>(
        GroupBox1, "RBjikan", QRect(8, 85, 205, 17), tr(" □時間□分□秒\"後\"(&B) "));
    RBjikan->setChecked(true);
    PnlJikan = makeControl<QWidget>(GroupBox1, "PnlJikan", QRect(24, 108, 189, 37));
    EdBH = makeEdit(PnlJikan, "EdBH", 0, "23");
    UBH = makeControl<UpDown>(PnlJikan, "UBH", QRect(36, 0, 17, 37), EdBH, 23);
    EdBM = makeEdit(PnlJikan, "EdBM", 65, "55");
    UBM = makeControl<UpDown>(PnlJikan, "UBM", QRect(101, 0, 17, 37), EdBM, 59);
    EdBS = makeEdit(PnlJikan, "EdBS", 129, "59");
    UBS = makeControl<UpDown>(PnlJikan, "UBS", QRect(165, 0, 17, 37), EdBS, 59);

    // The Japanese captions picture the fields with their units (□時□分□秒, □時間□分□秒); captions
    // in words leave them to labels beside the fields: the clock's marks between the time of
    // day's fields, the units after the duration's.
    if (!ProgramLanguage::speaksJapanese()) {
        placeWithLabels(
            {{
                {PnlJikoku,
                 {{
                     {EdAH, UAH, "LabelAH", Label1->text()},
                     {EdAM, UAM, "LabelAM", Label2->text()},
                     {EdAS, UAS, "LabelAS", QString()},
                 }}},
                {PnlJikan,
                 {{
                     //: The unit after the duration's hours field; the Japanese window shows none.
                     {EdBH, UBH, "LabelBH", tr("時間", "duration unit")},
                     //: The unit after the duration's minutes field; the Japanese window shows
                     //: none.
                     {EdBM, UBM, "LabelBM", tr("分", "duration unit")},
                     //: The unit after the duration's seconds field; the Japanese window shows
                     //: none.
                     {EdBS, UBS, "LabelBS", tr("秒", "duration unit")},
                 }}},
            }},
            RBjikoku->x());
        // Between colons, the minute and the second are written as the clock writes them.
        if (m_clockDigits.contains(QLatin1String("%2"))) {
            UAM->setMinimumDigits(2);
            UAS->setMinimumDigits(2);
        }
    }

    PnlBottom = makeControl<QWidget>(this, "PnlBottom", QRect(0, 212, 224, 58));
    BtnStart
        = makeControl<GlyphButton>(PnlBottom, "BtnStart", QRect(3, 3, 72, 52), tr("スタート(&S)"));
    BtnStart->setIcon(PictureIcon(QStringLiteral(":/pictures/alarmclock")));
    BtnStart->setIconSize(QSize(16, 16));
    Panel4 = makeControl<QWidget>(PnlBottom, "Panel4", QRect(75, 0, 149, 58));
    BtnEnd = makeControl<QPushButton>(
        Panel4, "BtnEnd", QRect(3, 30, 143, 25), tr("XQタイマー終了(&C)"));
    BtnEnd->setIcon(doorIcon());
    BtnEnd->setIconSize(QSize(18, 18));
    //: Back to setting the time: the countdown ends and the fields can be changed again.
    BtnR = makeControl<QPushButton>(Panel4, "BtnR", QRect(3, 3, 75, 25), tr("やり直し(&R)"));
    //: Pauses a running duration; the box that follows resumes it with the time left.
    BtnQ = makeControl<QPushButton>(Panel4, "BtnQ", QRect(80, 3, 65, 25), tr("停止(&Q)"));
    for (QPushButton *b : {static_cast<QPushButton *>(BtnStart), BtnEnd, BtnR, BtnQ})
        b->setAutoDefault(false);

    // Tab order: the panels in order, and inside each panel its controls from left to right.
    QWidget::setTabOrder(BtnStart, BtnEnd);
    QWidget::setTabOrder(BtnEnd, BtnR);
    QWidget::setTabOrder(BtnR, BtnQ);
    QWidget::setTabOrder(BtnQ, RBjikoku);
    QWidget::setTabOrder(RBjikoku, EdAH);
    QWidget::setTabOrder(EdAH, EdAM);
    QWidget::setTabOrder(EdAM, EdAS);
    QWidget::setTabOrder(EdAS, UAH);
    QWidget::setTabOrder(UAH, UAM);
    QWidget::setTabOrder(UAM, UAS);
    QWidget::setTabOrder(UAS, RBjikan);
    QWidget::setTabOrder(RBjikan, EdBH);
    QWidget::setTabOrder(EdBH, EdBM);
    QWidget::setTabOrder(EdBM, EdBS);
    QWidget::setTabOrder(EdBS, UBH);
    QWidget::setTabOrder(UBH, UBM);
    QWidget::setTabOrder(UBM, UBS);
    QWidget::setTabOrder(UBS, BtnStart);

    // Ticks come just after the clock's seconds, and while counting just after the seconds
    // before the alarm moment.
    XTimer = new TickTimer(this);
    XTimer->setObjectName(QStringLiteral("XTimer"));
    XTimer->setSchedule([this](std::int64_t now) { return NextTickAt(now, m_engine); });

    BalloonHint1 = new BalloonHint(this);
    BalloonHint1->setObjectName(QStringLiteral("BalloonHint1"));
    BalloonHint1->attach(BtnMini, tr("時と分だけ"));
    BalloonHint1->attach(BtnMax, tr("標準の大きさ"));
    BalloonHint1->attach(BtnStart, tr("タイマーのスタート"));
    BalloonHint1->attach(BtnEnd, tr("閉じる"));
    BalloonHint1->attach(BtnR, tr("時刻・時間のセットから"));
    BalloonHint1->attach(BtnQ, tr("カウントダウンの停止"));
}

// A screen reader names a control by its caption; the controls without one get a name here. The
// hints are read as descriptions (BalloonHint).
void TXQ::nameForScreenReaders()
{
    const struct
    {
        QLineEdit *edit;
        UpDown *spinner;
        QString name;
    } fields[] = {
        {EdAH, UAH, tr("時刻 時", "field name")},
        {EdAM, UAM, tr("時刻 分", "field name")},
        {EdAS, UAS, tr("時刻 秒", "field name")},
        {EdBH, UBH, tr("時間 時", "field name")},
        {EdBM, UBM, tr("時間 分", "field name")},
        {EdBS, UBS, tr("時間 秒", "field name")},
    };
    for (const auto &field : fields) {
        field.edit->setAccessibleName(field.name);
        field.spinner->setFieldName(field.name);
    }
    // The Japanese mode captions are a picture of the fields in squares and quotes; a screen
    // reader gets the mode's name in words.
    RBjikoku->setAccessibleName(tr("時刻", "mode name"));
    RBjikan->setAccessibleName(tr("時間", "mode name"));
    BtnMini->setAccessibleName(BalloonHint1->hint(BtnMini));
    BtnMax->setAccessibleName(BalloonHint1->hint(BtnMax));
}
