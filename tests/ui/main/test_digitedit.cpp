/*
 * Checks which texts TwoDigitValidator takes, one table row for each input. A refused text must be
 * Invalid, not Intermediate, and the empty text is Acceptable.
 */
#include "ui/main/DigitEdit.h"

#include <QTest>

class TestDigitEdit final : public QObject
{
    Q_OBJECT

private slots:
    void twoDigits_data();
    void twoDigits();
};

void TestDigitEdit::twoDigits_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("two digits") << "59" << true;
    QTest::newRow("leading zero") << "05" << true;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("letter") << "1a" << false;
    QTest::newRow("minus sign") << "-1" << false;
    QTest::newRow("plus sign") << "+1" << false;
    QTest::newRow("space") << " 1" << false;
    // QChar::isDigit holds for this character and for the next row's, so a check built on it would
    // let them in.
    QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661") << false;
    QTest::newRow("superscript two") << QStringLiteral("\u00b2") << false;
}

// Only ASCII digits count, as the fields' value is read as a decimal number of two digits.
void TestDigitEdit::twoDigits()
{
    QFETCH(QString, input);
    QFETCH(bool, accepted);
    TwoDigitValidator validator;
    int position = int(input.size());
    // validate takes the text by reference and could edit it; the copy shows that it judges
    // without repairing.
    const QString before = input;
    QCOMPARE(validator.validate(input, position),
             accepted ? QValidator::Acceptable : QValidator::Invalid);
    QCOMPARE(input, before);
}

QTEST_MAIN(TestDigitEdit)
#include "test_digitedit.moc"
