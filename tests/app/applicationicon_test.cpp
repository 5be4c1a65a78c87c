// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The icon the program gives its window, as the window manager reads it (_NET_WM_ICON), with and
// without the program's icon installed in the icon theme. Runs the program under an X server.

#include "applicationsetup.h"
#include "x11desktop.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace x11 = ulmetra::ui::testing::x11;

namespace {

constexpr int WaitMs = 20000;
const QRgb InstalledColour = qRgb(255, 0, 0);

// _NET_WM_ICON's images by side length (all are square; another shape counts as 0), each as its
// rows of ARGB values.
using Icons = QMap<int, QList<quint32>>;

Icons windowIcons(quintptr window)
{
    // xprop shows only the first part of a long property unless told a larger length.
    const QString value = x11::output("xprop",
                                      {"-len", "100000000", "-id", x11::hexId(window), "-notype",
                                       "-f", "_NET_WM_ICON", "32c", "=$0+\\n", "_NET_WM_ICON"});
    QList<quint32> numbers;
    for (const QString &number : value.section('=', 1).split(',', Qt::SkipEmptyParts))
        numbers.append(number.trimmed().toUInt());
    Icons icons;
    for (qsizetype at = 0; at + 2 <= numbers.size();) {
        const QSize size(int(numbers[at]), int(numbers[at + 1]));
        const qsizetype count = qsizetype(size.width()) * size.height();
        if (at + 2 + count > numbers.size())
            break;
        icons.insert(size.width() == size.height() ? size.width() : 0, numbers.mid(at + 2, count));
        at += 2 + count;
    }
    return icons;
}

// The image's pixels as _NET_WM_ICON carries them: Qt keeps an icon's pixmap premultiplied, which
// rounds the colour of faint pixels, before it writes plain ARGB.
QList<quint32> pixelsOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .convertToFormat(QImage::Format_ARGB32);
    QList<quint32> pixels;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            pixels.append(argb.pixel(x, y));
    }
    return pixels;
}

}  // namespace

class ApplicationIconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowIcon_fromThemeWhenInstalled_elseBuilt_data();
    void windowIcon_fromThemeWhenInstalled_elseBuilt();

private:
    QTemporaryDir m_dataDirs;
};

void ApplicationIconTest::initTestCase()
{
    QVERIFY(m_dataDirs.isValid());
    // An icon theme as an installation leaves it: hicolor with the program's icon in one size,
    // drawn in one colour that no built size has.
    const QString theme = m_dataDirs.filePath("installed/icons/hicolor");
    QVERIFY(QDir().mkpath(theme + "/48x48/apps"));
    QFile index(theme + "/index.theme");
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage installed(48, 48, QImage::Format_ARGB32);
    installed.fill(InstalledColour);
    QVERIFY(installed.save(theme + "/48x48/apps/" + ulmetra::app::DesktopFileId + ".png"));
    QVERIFY(QDir().mkpath(m_dataDirs.filePath("none")));
}

void ApplicationIconTest::windowIcon_fromThemeWhenInstalled_elseBuilt_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << QStringLiteral("installed") << true;
    QTest::newRow("run from the build") << QStringLiteral("none") << false;
}

void ApplicationIconTest::windowIcon_fromThemeWhenInstalled_elseBuilt()
{
    QFETCH(QString, dataDir);
    QFETCH(bool, installed);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_DIRS", m_dataDirs.filePath(dataDir));
    environment.insert("XDG_DATA_HOME", m_dataDirs.filePath("none"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(m_dataDirs.path());
    program.start(QStringLiteral(ULMETRA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const auto mainWindow = [&program] {
        const QString found
            = x11::output("xdotool",
                          {"search", "--onlyvisible", "--pid", QString::number(program.processId()),
                           "--name", "ウルメトラ"});
        return found.section('\n', 0, 0).toULongLong();
    };
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() != 0, WaitMs);
    const Icons icons = windowIcons(mainWindow());
    program.kill();
    program.waitForFinished();

    if (installed) {
        QCOMPARE(icons.keys(), QList<int>({48}));
        QCOMPARE(icons.first(), QList<quint32>(48 * 48, InstalledColour));
        return;
    }
    QCOMPARE(icons.keys(), QList<int>({16, 32, 48, 64}));
    for (auto icon = icons.cbegin(); icon != icons.cend(); ++icon) {
        const QString built = QStringLiteral(ULMETRA_ICON_DIR "/%1x%1/%2.png")
                                  .arg(icon.key())
                                  .arg(ulmetra::app::DesktopFileId);
        QCOMPARE(icon.value(), pixelsOf(QImage(built)));
    }
}

QTEST_MAIN(ApplicationIconTest)
#include "applicationicon_test.moc"
