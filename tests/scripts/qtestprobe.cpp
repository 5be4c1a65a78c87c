// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// A Qt Test whose outcome ULMETRA_PROBE chooses, so that the test command's reading of Qt Test's
// output and exit status is checked on the output of the Qt it builds with, not on lines written
// by hand:
//   pass                one function, two rows, both pass
//   expectedFailure     a row fails as expected (XFAIL), which Qt counts as passed
//   failures77          77 rows fail, so Qt Test exits 77
//   skipOne             a row passes, another is skipped
//   skipAndFail         a row is skipped, another fails
//   skipAll             initTestCase skips, so no function runs
//   abortInFunction     the function aborts before Totals
//   abortAfterTotals    everything passes, then the process fails, as one with a leak found at
//                       exit does
//   noFunctions         a class without test functions

#include <QTest>

#include <cstdlib>
#include <utility>

class QtTestProbe : public QObject
{
    Q_OBJECT

public:
    explicit QtTestProbe(QByteArray outcome)
        : m_outcome(std::move(outcome))
    { }

private slots:
    void initTestCase()
    {
        if (m_outcome == "skipAll")
            QSKIP("the probe skips everything");
    }

    void check_data()
    {
        QTest::addColumn<int>("row");
        const int rows = m_outcome == "failures77" ? 77 : 2;
        for (int row = 0; row < rows; ++row)
            QTest::addRow("row %d", row) << row;
    }

    void check()
    {
        QFETCH(int, row);
        if (m_outcome == "failures77")
            QFAIL("the probe fails every row");
        if (m_outcome == "abortInFunction")
            std::abort();
        if (row == 1) {
            if (m_outcome == "expectedFailure") {
                QEXPECT_FAIL("", "the probe expects this row to fail", Continue);
                QVERIFY(false);
            } else if (m_outcome == "skipOne" || m_outcome == "skipAndFail") {
                QSKIP("the probe skips this row");
            }
        }
        if (row == 0 && m_outcome == "skipAndFail")
            QFAIL("the probe fails this row");
    }

private:
    QByteArray m_outcome;
};

class QtTestProbeWithoutFunctions : public QObject
{
    Q_OBJECT
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QByteArray outcome = qgetenv("ULMETRA_PROBE");
    int status = 0;
    if (outcome == "noFunctions") {
        QtTestProbeWithoutFunctions probe;
        status = QTest::qExec(&probe, argc, argv);
    } else {
        QtTestProbe probe(outcome);
        status = QTest::qExec(&probe, argc, argv);
    }
    if (outcome == "abortAfterTotals")
        std::abort();
    return status;
}

#include "qtestprobe.moc"
