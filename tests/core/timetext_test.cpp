// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timetext.h"

#include <QTest>

using ulmetra::core::displayText;
using ulmetra::core::textToInteger;

// Checks the two conversions between integers and the text of a time field: displayText widens a
// number to at least two characters with leading blanks, and textToInteger reads text back or
// reports that it is not a number. Qt Test pairs each test slot with the slot of the same name
// ending in _data, runs that first to fill a table, then calls the test once per row. The test
// fetches columns by name and type, so both must match the table.
class TimeTextTest : public QObject
{
    Q_OBJECT

private slots:
    void displayText_pads_toTwoCharacters_data();
    void displayText_pads_toTwoCharacters();
    void textToInteger_appliesAcceptanceRules_data();
    void textToInteger_appliesAcceptanceRules();
};

void TimeTextTest::displayText_pads_toTwoCharacters_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << " 0";
    QTest::newRow("7") << 7 << " 7";
    QTest::newRow("42") << 42 << "42";
    // Two is a minimum width, so longer numbers are never cut.
    QTest::newRow("100 keeps three digits") << 100 << "100";
    QTest::newRow("125") << 125 << "125";
    // The sign fills one of the two places, so -1 gets no blank.
    QTest::newRow("-1 counts its sign") << -1 << "-1";
    QTest::newRow("-12") << -12 << "-12";
    QTest::newRow("int32 max") << 2147483647 << "2147483647";
    // Written as a subtraction because 2147483648 does not fit in an int, and the column needs an
    // int.
    QTest::newRow("int32 min") << int(-2147483647 - 1) << "-2147483648";
}

void TimeTextTest::displayText_pads_toTwoCharacters()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(displayText(value)), expected);
}

void TimeTextTest::textToInteger_appliesAcceptanceRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");

    // In rejected rows the value is only a filler; the test does not compare it.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("plain") << "90" << true << 90;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("leading blanks") << "   7" << true << 7;
    QTest::newRow("display form") << " 7" << true << 7;
    QTest::newRow("leading tab") << "\t7" << false << 0;
    QTest::newRow("trailing blank") << "7 " << false << 0;
    QTest::newRow("plus sign") << "+15" << true << 15;
    QTest::newRow("minus sign") << "-3" << true << -3;
    QTest::newRow("blank then sign") << "  -3" << true << -3;
    QTest::newRow("sign then blank") << "- 3" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("full-width digits") << "９０" << false << 0;
    // Reading must not stop at the first unknown character and return the 9 before it.
    QTest::newRow("digit then full-width digit") << "9０" << false << 0;
    QTest::newRow("int32 max") << "2147483647" << true << 2147483647;
    QTest::newRow("int32 max + 1") << "2147483648" << false << 0;
    QTest::newRow("int32 min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("int32 min - 1") << "-2147483649" << false << 0;
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999999" << false << 0;
    // The range limit applies to the value, not to the length: these 301 characters still give 5.
    QTest::newRow("long run of zeros") << QString(300, QChar('0')) + "5" << true << 5;
    QTest::newRow("$ hex") << "$1E" << true << 30;
    QTest::newRow("x hex") << "x1e" << true << 30;
    QTest::newRow("X hex") << "X1E" << true << 30;
    QTest::newRow("0x hex") << "0x1E" << true << 30;
    QTest::newRow("0X hex") << "0XfF" << true << 255;
    QTest::newRow("hex leading zeros") << "$000000001" << true << 1;
    QTest::newRow("$ alone") << "$" << false << 0;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("hex bad digit") << "$1G" << false << 0;
    // Hex digits give the 32-bit pattern, so FFFFFFFF is -1, while decimal text above 2147483647
    // is rejected.
    QTest::newRow("hex top bit is negative") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex int32 min pattern") << "0x80000000" << true << int(-2147483647 - 1);
    QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
    QTest::newRow("negated hex") << "-$10" << true << -16;
    // The minus applies after the pattern is read: FFFFFFFF gives -1, negated 1.
    QTest::newRow("negated negative hex") << "-$FFFFFFFF" << true << 1;
    QTest::newRow("zeros before x") << "00x1" << false << 0;
    QTest::newRow("blank inside hex") << "$ 1" << false << 0;
    // The explicit length 3 keeps the text from ending at the NUL, and the split literal keeps \0
    // and 2 from merging into one octal escape.
    QTest::newRow("embedded NUL") << QString::fromUtf8("1\0"
                                                       "2",
                                                       3)
                                  << false << 0;
}

void TimeTextTest::textToInteger_appliesAcceptanceRules()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);

    // Kept in a named variable because the view passed below does not own its bytes.
    const QByteArray utf8 = text.toUtf8();
    const auto result = textToInteger(std::string_view(utf8.constData(), size_t(utf8.size())));
    // A mismatch returns from the test here, so the result is dereferenced below only when it
    // holds a value.
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, value);
}

QTEST_GUILESS_MAIN(TimeTextTest)
#include "timetext_test.moc"
