// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTest>
#include <QXmlStreamReader>

// The desktop ties a running window to its menu entry and icon through names the program sets at
// start-up: on X11 the window class, which Qt takes from the application name, is matched against
// StartupWMClass; on Wayland the app id, which Qt takes from the desktop file name, is matched
// against the entry's file name. A rename on either side only shows as a taskbar entry without
// its icon, so these tests hold the data files to what prepareApplication() sets.
class DesktopEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopEntry_key_matchesProgram_data();
    void desktopEntry_key_matchesProgram();
    void metainfo_ids_matchDesktopFileName();

private:
    // The metainfo is installed as it is; the desktop entry is written from a template.
    QString dataFile(const QString &suffix) const
    {
        return QStringLiteral(ULMETRA_DATA_DIR "/") + QGuiApplication::desktopFileName() + suffix;
    }

    QString desktopEntryFile() const
    {
        return QStringLiteral(ULMETRA_DESKTOP_ENTRY_DIR "/") + QGuiApplication::desktopFileName()
            + QStringLiteral(".desktop");
    }

    QHash<QString, QString> m_entry;  // the unlocalised keys of [Desktop Entry]
};

void DesktopEntryTest::initTestCase()
{
    ulmetra::app::prepareApplication();

    QFile file(desktopEntryFile());
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text),
             qPrintable(file.fileName() + QStringLiteral(" does not open")));
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && !line.startsWith(QLatin1Char('#'))
                 && line.contains(QLatin1Char('=')))
            m_entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
}

void DesktopEntryTest::desktopEntry_key_matchesProgram_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("StartupWMClass = application name (X11 window class)")
        << "StartupWMClass" << QCoreApplication::applicationName();
    QTest::newRow("Name = application name (taskbar text)")
        << "Name" << QCoreApplication::applicationName();
    QTest::newRow("Icon = desktop file name (icon file names)")
        << "Icon" << QGuiApplication::desktopFileName();
    QTest::newRow("Exec = installed program") << "Exec" << QStringLiteral(ULMETRA_PROGRAM_NAME);
    // The program looks for timeup.wav in its working directory.
    QTest::newRow("Path = folder of the installed chime")
        << "Path" << QStringLiteral(ULMETRA_INSTALLED_DATA_DIR);
}

void DesktopEntryTest::desktopEntry_key_matchesProgram()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY2(m_entry.contains(key), qPrintable(key + QStringLiteral(" is missing")));
    QCOMPARE(m_entry.value(key), expected);
}

void DesktopEntryTest::metainfo_ids_matchDesktopFileName()
{
    QFile file(dataFile(QStringLiteral(".metainfo.xml")));
    QVERIFY2(file.open(QIODevice::ReadOnly),
             qPrintable(file.fileName() + QStringLiteral(" does not open")));

    QHash<QString, QString> texts;  // element name -> text of its first occurrence
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if ((name == QLatin1String("id") || name == QLatin1String("launchable")
             || name == QLatin1String("binary"))
            && !texts.contains(name))
            texts.insert(name, xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    QCOMPARE(texts.value(QStringLiteral("id")), QGuiApplication::desktopFileName());
    QCOMPARE(texts.value(QStringLiteral("launchable")),
             QGuiApplication::desktopFileName() + QStringLiteral(".desktop"));
    QCOMPARE(texts.value(QStringLiteral("binary")), QStringLiteral(ULMETRA_PROGRAM_NAME));
}

QTEST_MAIN(DesktopEntryTest)
#include "desktopentry_test.moc"
