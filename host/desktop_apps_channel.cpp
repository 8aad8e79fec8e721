#include "desktop_apps_channel.h"

#include "main_window.h"

#include "core/file_identity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QByteArray DesktopAppsChannel::kMarkerAttribute = "user.com.apple.quarantine";

namespace {

// Desktop entries are small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// The arguments as a map from text to text; any other shape reads as the empty map.
QHash<QString, QString> textMap(const EncodableValue &arguments)
{
    QHash<QString, QString> texts;
    const EncodableMap *map = arguments.as<EncodableMap>();
    if (!map)
        return texts;
    for (const auto &[key, value] : *map) {
        const QString *keyText = key.as<QString>();
        const QString *valueText = value.as<QString>();
        if (!keyText || !valueText)
            return {};
        if (!texts.contains(*keyText))
            texts.insert(*keyText, *valueText);
    }
    return texts;
}

EncodableValue encodable(const QHash<QString, QString> &texts, const QStringList &order)
{
    EncodableMap map;
    for (const QString &key : order)
        map.insert(key, texts.value(key));
    return map;
}

// The folders searched for desktop entries, most important first, as the XDG base directory
// rules give them; relative entries are invalid there and skipped.
QStringList applicationFolders()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + u"/.local/share"_s;
    folders.append(dataHome + u"/applications"_s);
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = u"/usr/local/share/:/usr/share/"_s;
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders.append(QDir::cleanPath(dir) + u"/applications"_s);
    }
    return folders;
}

// The files under folder whose desktop file id is fileId: the id of a file in a subfolder
// joins its relative path with "-", so "vendor-app.desktop" is "vendor-app.desktop" or
// "vendor/app.desktop".
void collectEntries(const QString &folder, QStringView fileId, QStringList &found)
{
    const QString direct = folder + u'/' + fileId.toString();
    if (QFileInfo(direct).isFile())
        found.append(direct);
    for (qsizetype dash = fileId.indexOf(u'-'); dash > 0; dash = fileId.indexOf(u'-', dash + 1)) {
        const QStringView part = fileId.first(dash);
        if (part == u"." || part == u"..")
            continue;
        const QString subfolder = folder + u'/' + part.toString();
        if (QFileInfo(subfolder).isDir())
            collectEntries(subfolder, fileId.sliced(dash + 1), found);
    }
}

// Where an application found on them is only passing through: removable and mounted media,
// and the temporary folders anyone can write to.
bool isTransientLocation(const QString &canonicalPath)
{
    QStringList prefixes = {u"/media/"_s, u"/run/media/"_s, u"/mnt/"_s, u"/var/tmp/"_s};
    const QString temp = QDir::cleanPath(QDir::tempPath());
    prefixes.append(temp + u'/');
    const QString canonicalTemp = QFileInfo(temp).canonicalFilePath();
    if (!canonicalTemp.isEmpty())
        prefixes.append(canonicalTemp + u'/');
    const QString canonicalVarTmp = QFileInfo(u"/var/tmp"_s).canonicalFilePath();
    if (!canonicalVarTmp.isEmpty())
        prefixes.append(canonicalVarTmp + u'/');
    for (const QString &prefix : std::as_const(prefixes)) {
        if (prefix != u"//" && canonicalPath.startsWith(prefix))
            return true;
    }
    return false;
}

QString unescapedValue(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            text.append(u' ');
            break;
        case 'n':
            text.append(u'\n');
            break;
        case 't':
            text.append(u'\t');
            break;
        case 'r':
            text.append(u'\r');
            break;
        default:
            text.append(next);
        }
    }
    return text;
}

// The keys of the entry's "Desktop Entry" group; none when the file cannot be read.
std::optional<QHash<QString, QString>> entryKeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(kMaxEntryBytes));
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        if (!keys.contains(key))
            keys.insert(key, unescapedValue(line.sliced(equals + 1).trimmed()));
    }
    return keys;
}

bool describesInstalledApplication(const QString &path)
{
    const std::optional<QHash<QString, QString>> keys = entryKeys(path);
    if (!keys || keys->value(u"Type"_s) != u"Application")
        return false;
    if (keys->value(u"Hidden"_s) == u"true")
        return false;
    const auto tryExec = keys->constFind(u"TryExec"_s);
    return tryExec == keys->cend() || !QStandardPaths::findExecutable(*tryExec).isEmpty();
}

// The extension as the file's last name component gives it: after its last dot, none for a
// name that only starts with one.
QString pathExtension(const QString &path)
{
    const QString name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.sliced(dot + 1) : QString();
}

} // namespace

DesktopAppsChannel::DesktopAppsChannel(BinaryMessenger &messenger,
                                       MainWindow *window,
                                       std::chrono::milliseconds processTimeout,
                                       QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_processTimeout(processTimeout)
    , m_channel(messenger, QStringLiteral("vantle/desktop_apps"))
{
    m_channel.setMethodCallHandler(
        [this](const MethodCall &call, const MethodResult &result) { handle(call, result); });
}

DesktopAppsChannel::~DesktopAppsChannel() = default;

QHash<QString, QString> DesktopAppsChannel::deviceOf(const QString &cpuArchitecture,
                                                     const QString &kernelVersion)
{
    static const QRegularExpression leadingNumbers(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const QRegularExpressionMatch match = leadingNumbers.match(kernelVersion.trimmed());
    QStringList numbers;
    for (int group = 1; group <= 3; ++group) {
        bool ok = false;
        const qulonglong number = match.captured(group).toULongLong(&ok);
        numbers.append(QString::number(ok ? number : 0));
    }
    return {{u"platform"_s, u"linux"_s},
            {u"arch"_s, cpuArchitecture == u"arm64" ? u"arm64"_s : u"x64"_s},
            {u"version"_s, numbers.join(u'.')}};
}

QByteArray DesktopAppsChannel::markerValue(qint64 secondsSinceEpoch)
{
    return "0081;" + QByteArray::number(quint64(secondsSinceEpoch), 16) + ";Kestrin;";
}

// The directories are searched in order; within each, an id may name several files (a direct
// one and ones in subfolders). Locations on passing media are skipped; the first entry left
// decides, as the entry of a more important folder hides the others of its id.
std::optional<QString> DesktopAppsChannel::installedEntry(const QString &bundleId)
{
    if (bundleId.isEmpty() || bundleId.contains(u'/') || bundleId.contains(QChar(0)))
        return std::nullopt;
    const QString fileId = bundleId + u".desktop"_s;
    for (const QString &folder : applicationFolders()) {
        QStringList found;
        collectEntries(folder, fileId, found);
        for (const QString &path : std::as_const(found)) {
            const QString resolved = QFileInfo(path).canonicalFilePath();
            if (resolved.isEmpty() || isTransientLocation(resolved))
                continue;
            if (!describesInstalledApplication(resolved))
                return std::nullopt;
            return resolved;
        }
    }
    return std::nullopt;
}

void DesktopAppsChannel::handle(const MethodCall &call, const MethodResult &result)
{
    if (!m_window) {
        result.notImplemented();
        return;
    }
    const QHash<QString, QString> arguments = textMap(call.arguments);
    if (call.method == u"device") {
        result.success(
            encodable(deviceOf(QSysInfo::currentCpuArchitecture(), QSysInfo::kernelVersion()),
                      {u"platform"_s, u"arch"_s, u"version"_s}));
    } else if (call.method == u"detect") {
        result.success(installedEntry(arguments.value(u"bundle_id"_s)).has_value());
    } else if (call.method == u"open") {
        open(arguments.value(u"bundle_id"_s), result);
    } else if (call.method == u"install") {
        install(arguments.value(u"path"_s), arguments.value(u"identity"_s), result);
    } else {
        result.notImplemented();
    }
}

void DesktopAppsChannel::open(const QString &bundleId, const MethodResult &result)
{
    const std::optional<QString> entry = installedEntry(bundleId);
    if (!entry) {
        result.success(false);
        return;
    }
    // The resolved path: the one whose location was checked.
    runGio({u"launch"_s, *entry}, result);
}

void DesktopAppsChannel::install(const QString &path,
                                 const QString &identity,
                                 const MethodResult &result)
{
    const QString extension = path.startsWith(u'/') ? pathExtension(path) : QString();
    if ((extension != u"dmg" && extension != u"pkg") || identity.isEmpty()) {
        result.success(false);
        return;
    }
    // Non-blocking, so that a pipe put in the file's place cannot hold the window.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        result.success(false);
        return;
    }
    const bool marked = markVerified(descriptor, path, identity);
    ::close(descriptor);
    if (!marked) {
        result.success(false);
        return;
    }
    runGio({u"open"_s, path}, result);
}

// Marks the file open at descriptor when it is still the one the library verified (the
// identity it sent), and tells whether the path names it afterwards: so what gio opens is
// the verified file, not one renamed over it or rewritten in place since.
bool DesktopAppsChannel::markVerified(int descriptor,
                                      const QString &path,
                                      const QString &identity) const
{
    const std::optional<FileIdentity> verified = FileIdentity::ofDescriptor(descriptor);
    if (!verified || verified->toText() != identity)
        return false;
    // The library leaves the file read-only, and "user." attributes need write permission:
    // the owner lends it for the marker alone.
    struct stat status
    {};
    if (::fstat(descriptor, &status) != 0)
        return false;
    const mode_t mode = status.st_mode & 07777;
    const bool lend = (mode & S_IWUSR) == 0;
    if (lend && ::fchmod(descriptor, mode | S_IWUSR) != 0)
        return false;
    const QByteArray value = markerValue(QDateTime::currentSecsSinceEpoch());
    const bool written =
        ::fsetxattr(
            descriptor, kMarkerAttribute.constData(), value.constData(), size_t(value.size()), 0) ==
        0;
    if (lend && ::fchmod(descriptor, mode) != 0)
        return false;
    if (!written)
        return false;
    if (m_beforeOpen)
        m_beforeOpen();
    // Marking moved the change time; the bytes and the file are still the verified ones.
    const std::optional<FileIdentity> marked = FileIdentity::ofDescriptor(descriptor);
    return marked && marked->size == verified->size &&
           marked->modifiedSeconds == verified->modifiedSeconds &&
           marked->modifiedNanoseconds == verified->modifiedNanoseconds &&
           FileIdentity::ofPath(path) == marked;
}

void DesktopAppsChannel::runGio(const QStringList &arguments, const MethodResult &result)
{
    const QString gio = QStandardPaths::findExecutable(u"gio"_s);
    if (gio.isEmpty()) {
        result.success(false);
        return;
    }
    // A program and its arguments, never a shell: paths reach gio exactly as given.
    auto *process = new QProcess;
    m_tasks.adopt(process);
    process->setProgram(gio);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, process, [process, result] {
        if (!result.isAnswered())
            result.success(false);
        process->kill();
    });
    connect(process,
            &QProcess::finished,
            process,
            [process, result](int exitCode, QProcess::ExitStatus status) {
                if (!result.isAnswered())
                    result.success(status == QProcess::NormalExit && exitCode == 0);
                process->deleteLater();
            });
    connect(process,
            &QProcess::errorOccurred,
            process,
            [process, result](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                if (!result.isAnswered())
                    result.success(false);
                process->deleteLater();
            });
    deadline->start(m_processTimeout);
    process->start();
}
