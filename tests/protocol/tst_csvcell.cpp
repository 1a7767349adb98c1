// CSV cells: texts a spreadsheet would run as formulas are marked, plain numbers are not,
// and every text reads back exactly as it was.
#include "protocol/csvcell.h"

#include <QtTest>

class TestCsvCell : public QObject
{
    Q_OBJECT
private slots:
    // A cell starting with =, +, -, @, tab or carriage return gets a leading apostrophe unless it
    // is a plain number. field then wraps the guarded text in double quotes when it holds a comma,
    // quote or carriage return, doubling any inner quote.
    void hostileCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << "=1+2" << "'=1+2";
        QTest::newRow("command") << "=cmd|' /C calc'!A0" << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus formula") << "+A1" << "'+A1";
        QTest::newRow("minus formula") << "-2+3" << "'-2+3";
        QTest::newRow("at function") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab first") << "\tx" << "'\tx";
        // The carriage return needs both the apostrophe and the quotes.
        QTest::newRow("carriage return first") << "\r=1" << "\"'\r=1\"";
        QTest::newRow("a lone minus") << "-" << "'-";
        QTest::newRow("negative number") << "-5" << "-5";
        QTest::newRow("signed fraction") << "+3.25" << "+3.25";
        QTest::newRow("exponent") << "-1e-3" << "-1e-3";
        QTest::newRow("number with unit") << "-5dBm" << "'-5dBm";
        // A leading apostrophe is doubled only when the text after it would be guarded itself. '=1
        // gains one, while 'abc and '-5 stay as they are, so unguard strips exactly one
        // apostrophe.
        QTest::newRow("apostrophe before a formula") << "'=1" << "''=1";
        QTest::newRow("apostrophe before text") << "'abc" << "'abc";
        QTest::newRow("apostrophe before a number") << "'-5" << "'-5";
        QTest::newRow("equals inside") << "a=b" << "a=b";
        // Quoting comes after guarding, so the apostrophe sits inside the quotes.
        QTest::newRow("formula with a comma") << "=SUM(1,2)" << "\"'=SUM(1,2)\"";
        QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("empty") << "" << "";
    }
    void hostileCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(csvcell::field(text), written);
        // Every row must also survive guard then unguard unchanged.
        QCOMPARE(csvcell::unguard(csvcell::guard(text)), text);
    }

    // A plain number is an optional sign, digits with an optional point and at least one digit,
    // and an optional exponent with its own digits. Nothing may come before or after it, not even
    // a blank.
    void plainNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("integer") << "10" << true;
        QTest::newRow("negative") << "-45" << true;
        QTest::newRow("plus") << "+7" << true;
        QTest::newRow("fraction") << "12.5" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("trailing point") << "5." << true;
        QTest::newRow("exponent") << "1E5" << true;
        QTest::newRow("signs only") << "+-1" << false;
        QTest::newRow("point only") << "." << false;
        QTest::newRow("empty exponent") << "1e" << false;
        QTest::newRow("comma decimal") << "1,5" << false;
        QTest::newRow("blank around") << " 5" << false;
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("hex") << "0x1F" << false;
        QTest::newRow("unit") << "5dB" << false;
        QTest::newRow("empty") << "" << false;
    }
    void plainNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(csvcell::isPlainNumber(text), number);
    }
};

QTEST_GUILESS_MAIN(TestCsvCell)
#include "tst_csvcell.moc"
