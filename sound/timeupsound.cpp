// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timeupsound.h"

#include "soundmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace ulmetra::sound {

namespace {

constexpr char SoundFileName[] = "timeup.wav";

// Where the module sits after installation, relative to the program's folder, and where the
// build puts it. Both are set by sound/CMakeLists.txt.
constexpr char ModuleFileName[] = ULMETRA_SOUND_MODULE_NAME;
constexpr char DecoderFileName[] = ULMETRA_SOUND_DECODER_NAME;
constexpr char InstalledModuleDirFromProgram[] = ULMETRA_SOUND_MODULE_INSTALL_DIR;
constexpr char BuildDir[] = ULMETRA_BUILD_DIR;
constexpr char BuildModuleDir[] = ULMETRA_SOUND_MODULE_BUILD_DIR;

QString cannotPlay(const QString &reason)
{
    return QStringLiteral("効果音ファイル %1 を再生できません: %2")
        .arg(QLatin1String(SoundFileName),
             reason.isEmpty() ? QStringLiteral("原因不明のエラー") : reason);
}

[[noreturn]] void fail(const QString &reason)
{
    throw core::Error(cannotPlay(reason).toStdString());
}

[[noreturn]] void failToLoad(const QString &reason)
{
    throw core::Error(QStringLiteral("効果音を鳴らす部品を読み込めません: %1")
                          .arg(reason.isEmpty() ? QStringLiteral("原因不明のエラー") : reason)
                          .toStdString());
}

bool isInside(const QString &path, const QString &dir)
{
    return !dir.isEmpty() && (path == dir || path.startsWith(dir + QLatin1Char('/')));
}

}  // namespace

TimeUpSound::TimeUpSound() = default;

TimeUpSound::TimeUpSound(QStringList modulePaths)
    : m_modulePaths(std::move(modulePaths))
{ }

// The module stays loaded after this: a playback's code may still be referenced by Qt Multimedia's
// threads and exit handlers until the process ends.
TimeUpSound::~TimeUpSound() = default;

QStringList TimeUpSound::defaultModulePaths()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList paths;
    paths << QDir::cleanPath(programDir + QLatin1Char('/')
                             + QLatin1String(InstalledModuleDirFromProgram) + QLatin1Char('/')
                             + QLatin1String(ModuleFileName));
    // The build tree's copy serves only programs inside that build tree: an installed program
    // must not load code from wherever its package happened to be built.
    const QString buildDir = QFileInfo(QString::fromUtf8(BuildDir)).canonicalFilePath();
    if (isInside(QFileInfo(programDir).canonicalFilePath(), buildDir))
        paths << QDir::cleanPath(QString::fromUtf8(BuildModuleDir) + QLatin1Char('/')
                                 + QLatin1String(ModuleFileName));
    return paths;
}

SoundModule &TimeUpSound::module()
{
    if (m_module)
        return *m_module;

    // Worked out only now, so that creating the window does not even look for the module.
    const QStringList candidates = m_modulePaths.isEmpty() ? defaultModulePaths() : m_modulePaths;
    QString path;
    for (const QString &candidate : candidates) {
        if (QDir::isAbsolutePath(candidate) && QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        failToLoad(QStringLiteral("%1 が見つかりません（探した場所: %2）")
                       .arg(QLatin1String(ModuleFileName), candidates.join(QStringLiteral("、"))));
    }

    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        failToLoad(library->errorString());
    const auto entry = reinterpret_cast<SoundModuleEntry>(library->resolve(SoundModuleEntryName));
    // QLibrary::resolve() leaves no useful errorString() in Qt 6.4.
    if (!entry)
        failToLoad(QStringLiteral("%1 に関数 %2 がありません")
                       .arg(path, QLatin1String(SoundModuleEntryName)));
    SoundModule *module = entry();
    if (!module)
        failToLoad({});
    const QString decoder
        = QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(DecoderFileName);
    if (!QFileInfo(decoder).isExecutable())
        failToLoad(QStringLiteral("%1 が見つかりません").arg(decoder));
    m_decoderPath = QFile::encodeName(decoder).toStdString();
    m_library = std::move(library);
    m_module = module;
    return *m_module;
}

void TimeUpSound::play()
{
    m_playback.reset();
    SoundModule &soundModule = module();
    PlaybackStart started
        = soundModule.start(SoundFileName, m_decoderPath, [this](const std::string &error) {
              reportLateFailure(cannotPlay(QString::fromStdString(error)));
          });
    if (!started.playback)
        fail(QString::fromStdString(started.error));
    m_playback = std::move(started.playback);
}

void TimeUpSound::setLateFailureHandler(std::function<void(const QString &message)> handler)
{
    m_lateFailureHandler = std::move(handler);
}

void TimeUpSound::reportLateFailure(const QString &message)
{
    // The handler may open a modal box, which runs an event loop; the playback that failed must
    // not be inside its own slot then.
    QMetaObject::invokeMethod(
        &m_reportContext,
        [this, message] {
            if (m_lateFailureHandler)
                m_lateFailureHandler(message);
        },
        Qt::QueuedConnection);
}

}  // namespace ulmetra::sound
