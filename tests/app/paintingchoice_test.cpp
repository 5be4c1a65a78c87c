// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "paintingchoice.h"

#include <QTest>

using ulmetra::app::paintingVariablesToSet;

// Checks, as a table, which painting variables are left for the program to set given the ones the
// user already has. Each row lists the user's variable names and the expected assignments; the
// test slot runs once per row and answers the function's lookups from that row, so the real
// process environment is never read or changed.
class PaintingChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void variablesToSet_userSettings_keptAndRestSet_data();
    void variablesToSet_userSettings_keptAndRestSet();
};

void PaintingChoiceTest::variablesToSet_userSettings_keptAndRestSet_data()
{
    QTest::addColumn<QStringList>("setByUser");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none set -> both")
        << QStringList() << QStringList {"QT_XCB_NO_MITSHM=1", "QT_NO_GUI_THREADPOOL=1"};
    QTest::newRow("shared memory switch set -> pool only")
        << QStringList {"QT_XCB_NO_MITSHM"} << QStringList {"QT_NO_GUI_THREADPOOL=1"};
    QTest::newRow("pool switch set -> shared memory only")
        << QStringList {"QT_NO_GUI_THREADPOOL"} << QStringList {"QT_XCB_NO_MITSHM=1"};
    QTest::newRow("both set -> none")
        << QStringList {"QT_XCB_NO_MITSHM", "QT_NO_GUI_THREADPOOL"} << QStringList();
    QTest::newRow("unrelated variable -> both")
        << QStringList {"QT_QPA_PLATFORM"}
        << QStringList {"QT_XCB_NO_MITSHM=1", "QT_NO_GUI_THREADPOOL=1"};
}

void PaintingChoiceTest::variablesToSet_userSettings_keptAndRestSet()
{
    QFETCH(QStringList, setByUser);
    QFETCH(QStringList, expected);

    QStringList toSet;
    // The lookup sees only the name, so a variable counts as the user's whatever its value. The
    // results are joined as name=value and compared as lists, so their order matters too.
    for (const auto &[name, value] : paintingVariablesToSet(
             [&](const char *name) { return setByUser.contains(QLatin1String(name)); }))
        toSet << QString::fromStdString(name + '=' + value);
    QCOMPARE(toSet, expected);
}

QTEST_GUILESS_MAIN(PaintingChoiceTest)

#include "paintingchoice_test.moc"
