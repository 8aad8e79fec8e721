/*
 * Tests the channel through which the library asks a Linux desktop about its device and its
 * installed apps, launches an app and hands over a downloaded installer. init() points the XDG
 * folders, TMPDIR and PATH into a fresh temporary folder, where a shell script named gio logs its
 * arguments instead of opening anything. A test writes desktop entries or installers there, sends
 * a method with call() and compares the answer with what gioCalls() reads back from the log.
 * cleanup() destroys the channel before the things it uses and restores PATH and TMPDIR for the
 * next test.
 */
#include "core/binary_messenger.h"
#include "core/file_identity.h"
#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "desktop_apps_channel.h"
#include "main_window.h"
#include "support/await_task.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Plays gio: writes each argument followed by a NUL to the log, then a line of its own, and
// exits with $FAKE_GIO_STATUS, after $FAKE_GIO_SLEEP seconds when that is set.
const char kFakeGio[] = R"(#!/bin/sh
for argument in "$@"; do printf '%s\0' "$argument"; done >> "$FAKE_GIO_LOG"
printf '\n' >> "$FAKE_GIO_LOG"
[ -z "$FAKE_GIO_SLEEP" ] || sleep "$FAKE_GIO_SLEEP"
exit "${FAKE_GIO_STATUS:-0}"
)";

// The least that counts as an installed app in these tests. Its one group is still open at the
// end, so lines appended to it belong to [Desktop Entry].
const char kApplication[] = "[Desktop Entry]\nType=Application\nName=App\nExec=app\n";

// Creates missing folders and truncates an existing file in place, which keeps its inode;
// installOpensOnlyTheVerifiedFile() relies on that. With executable set, the permissions become
// read, write and execute for the owner.
bool writeFile(const QString &path, const QByteArray &contents, bool executable = false)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    return !executable ||
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

EncodableValue map(std::initializer_list<EncodableMap::Entry> entries)
{
    return EncodableValue(EncodableMap(entries));
}

// The install arguments as the library sends them: the path and the identity it verified.
EncodableValue installArguments(const QString &path)
{
    // A path without an identity still sends a text, so that a refusal concerns the file and not
    // the shape of the arguments.
    const std::optional<FileIdentity> identity = FileIdentity::ofPath(path);
    return map({{"path", path}, {"identity", identity ? identity->toText() : u"none"_s}});
}

QByteArray readAttribute(const QString &path, const QByteArray &name)
{
    // A value longer than the buffer makes getxattr() fail, and it then reads like an absent
    // attribute.
    char buffer[256];
    const ssize_t size =
        ::getxattr(QFile::encodeName(path).constData(), name.constData(), buffer, sizeof buffer);
    return size < 0 ? QByteArray() : QByteArray(buffer, int(size));
}

// Whether this file system lets users write "user." attributes (tmpfs before Linux 6.6
// does not).
bool userAttributesWork(const QString &folder)
{
    const QString probe = folder + u"/probe"_s;
    if (!writeFile(probe, "x"))
        return false;
    const bool works =
        ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    // Removed again, so that the folder holds just the files of the test.
    QFile::remove(probe);
    return works;
}

// Makes a file immutable while it lives, so that even root cannot write its attributes.
class ImmutableFile
{
public:
    // Setting the flag needs privileges and a file system that knows it. The constructor does not
    // fail without them, so callers have to ask isSet().
    explicit ImmutableFile(const QString &path) : m_path(path) { m_set = setFlag(true); }
    ~ImmutableFile()
    {
        // An immutable file cannot be deleted, so a flag left behind would keep the temporary
        // folder from being removed.
        if (m_set)
            setFlag(false);
    }
    // A copy would clear the flag in its destructor while the first object still counts on it.
    Q_DISABLE_COPY_MOVE(ImmutableFile)

    bool isSet() const { return m_set; }

private:
    bool setFlag(bool on) const
    {
        // Reading is enough for these requests, and an immutable file could not be opened for
        // writing when the flag is to be cleared.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit and keeps the other flags of the file as they were.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // If the flags could not be read, nothing is written, since the zero they started from
        // would wipe the others.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString m_path;
    bool m_set = false;
};

} // namespace

class TstHostDesktopApps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void deviceOf_data();
    void deviceOf();
    void deviceAnswer();
    void arguments_data();
    void arguments();
    void otherMethodsAndAGoneWindowAreNotImplemented();

    void detect_data();
    void detect();
    void detectSkipsTransientLocationsAndTriesTheNext();
    void openLaunchesTheResolvedEntry_data();
    void openLaunchesTheResolvedEntry();
    void openWithoutAnEntryRunsNothing();
    void openPastTheTimeOut();

    void installRefusals_data();
    void installRefusals();
    void installMarksAndOpens_data();
    void installMarksAndOpens();
    void installWhenTheMarkerIsRefused();
    void installOpensOnlyTheVerifiedFile_data();
    void installOpensOnlyTheVerifiedFile();

private:
    // Returns the task unawaited. The tests wrap it in awaitTask(), also inside the macro that
    // expects an exception.
    QCoro::Task<EncodableValue> call(const QString &method, EncodableValue arguments = {});
    QString path(const QString &relative) const { return QDir(m_env->path()).filePath(relative); }
    // The argument lists gio was started with, in order.
    QList<QStringList> gioCalls() const;

    QString m_originalPath;
    QByteArray m_originalTmp;
    // Declared before the window and the channel, so the folder outlives them even without
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_env;
    std::unique_ptr<BinaryMessenger> m_host;
    std::unique_ptr<BinaryMessenger> m_app;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<DesktopAppsChannel> m_channel;
};

void TstHostDesktopApps::initTestCase()
{
    // Saved once, before the first init() changes them.
    m_originalPath = qEnvironmentVariable("PATH");
    // The array is null when the variable is not set, which cleanup() tells apart from a variable
    // that is set but empty.
    m_originalTmp = qgetenv("TMPDIR");
}

void TstHostDesktopApps::init()
{
    // The folder is placed according to TMPDIR, which must therefore still have its own value
    // here. That is why cleanup() restores it: the next folder would otherwise be sought inside
    // one already deleted.
    m_env = std::make_unique<QTemporaryDir>();
    QVERIFY(m_env->isValid());
    for (const QString &dir : {u"data/applications"_s, u"sys/applications"_s, u"bin"_s, u"tmp"_s})
        QVERIFY(QDir().mkpath(path(dir)));
    // The environment's own temporary folder holds the XDG folders; "tmp" plays the
    // temporary directory.
    qputenv("TMPDIR", path(u"tmp"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(u"data"_s).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", path(u"sys"_s).toLocal8Bit());
    // The script's folder comes first, so that it is found before a real gio. The original path
    // stays behind it, because the script itself needs sleep.
    qputenv("PATH", (path(u"bin"_s) + u':' + m_originalPath).toLocal8Bit());
    qputenv("FAKE_GIO_LOG", path(u"gio.log"_s).toLocal8Bit());
    // A status or a delay set by an earlier test would otherwise carry over to this one.
    qunsetenv("FAKE_GIO_STATUS");
    qunsetenv("FAKE_GIO_SLEEP");
    // Without the permission to execute, the script could not be started at all.
    QVERIFY(writeFile(path(u"bin/gio"_s), kFakeGio, true));

    m_host = std::make_unique<BinaryMessenger>();
    m_app = std::make_unique<BinaryMessenger>();
    BinaryMessenger::link(*m_host, *m_app);
    m_window =
        std::make_unique<MainWindow>(MainWindow::Options{VantleBrightness::Light, nullptr, 8s});
    m_channel = std::make_unique<DesktopAppsChannel>(*m_host, m_window.get());
}

void TstHostDesktopApps::cleanup()
{
    // The channel was given the messenger and the window, so it goes before both.
    m_channel.reset();
    m_window.reset();
    m_app.reset();
    m_host.reset();
    m_env.reset();
    qputenv("PATH", m_originalPath.toLocal8Bit());
    // Setting an empty value is not the same as having no variable, hence the two branches.
    if (m_originalTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_originalTmp);
}

QCoro::Task<EncodableValue> TstHostDesktopApps::call(const QString &method,
                                                     EncodableValue arguments)
{
    const MethodChannel peer(*m_app, u"vantle/desktop_apps"_s);
    return peer.invokeMethod(method, std::move(arguments));
}

QList<QStringList> TstHostDesktopApps::gioCalls() const
{
    QFile log(path(u"gio.log"_s));
    // The script creates the log on its first run, so a missing file means that gio was not
    // started.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> calls;
    // One line is one run of gio. An argument with a line break in it would be read as two runs,
    // so the tests must not use one.
    for (const QByteArray &line : log.readAll().split('\n')) {
        // The piece after the last line break is empty and stands for no run.
        if (line.isEmpty())
            continue;
        QStringList arguments;
        // Each argument ends with a NUL, so the last one is cut off before splitting; otherwise an
        // empty argument would follow. The line "launch", NUL, "/a.desktop", NUL gives two
        // arguments.
        for (const QByteArray &argument : line.chopped(1).split('\0'))
            arguments.append(QString::fromUtf8(argument));
        calls.append(arguments);
    }
    return calls;
}

void TstHostDesktopApps::deviceOf_data()
{
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("version");
    // The version is made of the first three numbers of the kernel's release, with zeros for those
    // that are missing and without leading zeros: 6.8 gives 6.8.0 and 05.010.0 gives 5.10.0. What
    // follows the numbers is dropped.
    QTest::newRow("debian amd64") << u"x86_64"_s << u"6.1.0-18-amd64"_s << u"x64"_s << u"6.1.0"_s;
    QTest::newRow("arm64") << u"arm64"_s << u"5.15.0-1034-raspi"_s << u"arm64"_s << u"5.15.0"_s;
    // In these rows just "arm64" is reported as arm64. Other names, among them riscv64 and no name
    // at all, become x64.
    QTest::newRow("32-bit arm is not arm64")
        << u"arm"_s << u"6.6.20+rpt"_s << u"x64"_s << u"6.6.20"_s;
    QTest::newRow("two numbers") << u"x86_64"_s << u"6.8"_s << u"x64"_s << u"6.8.0"_s;
    QTest::newRow("one number") << u"riscv64"_s << u"6-custom"_s << u"x64"_s << u"6.0.0"_s;
    QTest::newRow("a fourth is dropped") << u"x86_64"_s << u"4.19.3.7"_s << u"x64"_s << u"4.19.3"_s;
    QTest::newRow("release candidate") << u"x86_64"_s << u"6.9.0-rc3"_s << u"x64"_s << u"6.9.0"_s;
    QTest::newRow("leading zeros") << u"x86_64"_s << u"05.010.0"_s << u"x64"_s << u"5.10.0"_s;
    QTest::newRow("nothing readable") << QString() << u"unknown"_s << u"x64"_s << u"0.0.0"_s;
}

void TstHostDesktopApps::deviceOf()
{
    QFETCH(QString, architecture);
    QFETCH(QString, kernel);
    QFETCH(QString, arch);
    QFETCH(QString, version);
    const QHash<QString, QString> device = DesktopAppsChannel::deviceOf(architecture, kernel);
    QCOMPARE(device.value(u"platform"_s), u"linux"_s);
    QCOMPARE(device.value(u"arch"_s), arch);
    QCOMPARE(device.value(u"version"_s), version);
    // Catches a key that was added without a check for it above.
    QCOMPARE(device.size(), 3);
}

void TstHostDesktopApps::deviceAnswer()
{
    // The method takes no arguments, so the 7 must be ignored and not refused.
    const EncodableValue answer = awaitTask(call(u"device"_s, EncodableValue(7)));
    const QHash<QString, QString> expected =
        DesktopAppsChannel::deviceOf(QSysInfo::currentCpuArchitecture(), QSysInfo::kernelVersion());
    QCOMPARE(answer,
             map({{"platform", u"linux"_s},
                  {"arch", expected.value(u"arch"_s)},
                  {"version", expected.value(u"version"_s)}}));
    // The rows above use made-up releases. This shows that the kernel the test runs on also gives
    // three numbers.
    QVERIFY(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s)
                .match(expected.value(u"version"_s))
                .hasMatch());
}

void TstHostDesktopApps::arguments_data()
{
    QTest::addColumn<EncodableValue>("arguments");
    QTest::addColumn<bool>("found");
    QTest::newRow("text map") << map({{"bundle_id", u"org.example.App"_s}}) << true;
    QTest::newRow("extra text keys are fine")
        << map({{"bundle_id", u"org.example.App"_s}, {"upgrade_code", u"{X}"_s}}) << true;
    // One value that is not text discards the whole map, although the bundle_id beside it is good.
    QTest::newRow("a number under another key empties the map")
        << map({{"bundle_id", u"org.example.App"_s}, {"component_code", 7}}) << false;
    QTest::newRow("a key that is no text")
        << map({{"bundle_id", u"org.example.App"_s}, {1, u"x"_s}}) << false;
    QTest::newRow("bundle_id a number") << map({{"bundle_id", 7}}) << false;
    QTest::newRow("bundle_id null") << map({{"bundle_id", EncodableValue()}}) << false;
    QTest::newRow("bundle_id missing") << map({{"path", u"org.example.App"_s}}) << false;
    QTest::newRow("bundle_id empty") << map({{"bundle_id", QString()}}) << false;
    QTest::newRow("a list") << EncodableValue(EncodableList{EncodableValue(u"org.example.App"_s)})
                            << false;
    QTest::newRow("a bare text") << EncodableValue(u"org.example.App"_s) << false;
    QTest::newRow("no arguments") << EncodableValue() << false;
}

void TstHostDesktopApps::arguments()
{
    QFETCH(EncodableValue, arguments);
    QFETCH(bool, found);
    // The app is there in each row, so an answer of false can come only from the arguments.
    QVERIFY(writeFile(path(u"data/applications/org.example.App.desktop"_s), kApplication));
    QCOMPARE(awaitTask(call(u"detect"_s, arguments)), EncodableValue(found));
    QCOMPARE(awaitTask(call(u"open"_s, arguments)), EncodableValue(found));
    // One run at the most, from "open"; "detect" must not start gio.
    QCOMPARE(gioCalls().size(), found ? 1 : 0);
    // Never an error, whatever the shape.
    QCOMPARE(awaitTask(call(u"install"_s, arguments)), EncodableValue(false));
}

void TstHostDesktopApps::otherMethodsAndAGoneWindowAreNotImplemented()
{
    QVERIFY_THROWS_EXCEPTION(MissingHandlerException, awaitTask(call(u"uninstall"_s)));
    // Method names are compared with their case, so "Device" is not "device".
    QVERIFY_THROWS_EXCEPTION(MissingHandlerException, awaitTask(call(u"Device"_s)));
    // The channel stays, but without its window the known methods count as not implemented too.
    // The window navigation channel, by contrast, gives an empty answer then.
    m_window.reset();
    for (const QString &method : {u"device"_s, u"detect"_s, u"open"_s, u"install"_s})
        QVERIFY_THROWS_EXCEPTION(MissingHandlerException, awaitTask(call(method)));
}

void TstHostDesktopApps::detect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("bundleId");
    QTest::addColumn<bool>("found");
    // A byte array, so that the rows can append lines with + and match the type of the column.
    const QByteArray app = kApplication;
    QTest::newRow("user entry") << u"data/applications/org.example.App.desktop"_s << app
                                << u"org.example.App"_s << true;
    QTest::newRow("system entry") << u"sys/applications/org.example.App.desktop"_s << app
                                  << u"org.example.App"_s << true;
    QTest::newRow("ids compare exactly")
        << u"data/applications/org.example.App.desktop"_s << app << u"org.example.app"_s << false;
    // The desktop entry standard treats Hidden=true as if the file had been deleted.
    QTest::newRow("Hidden") << u"data/applications/org.example.App.desktop"_s
                            << app + "Hidden=true\n"
                            << u"org.example.App"_s << false;
    QTest::newRow("Hidden false") << u"data/applications/org.example.App.desktop"_s
                                  << app + "Hidden=false\n"
                                  << u"org.example.App"_s << true;
    QTest::newRow("a link entry")
        << u"data/applications/org.example.App.desktop"_s
        << QByteArray("[Desktop Entry]\nType=Link\nName=App\nURL=https://example.test/\n")
        << u"org.example.App"_s << false;
    // The type counts only in the [Desktop Entry] group, so a line in the group of an action does
    // not make this an application.
    QTest::newRow("Type in another group")
        << u"data/applications/org.example.App.desktop"_s
        << QByteArray("[Desktop Entry]\nName=App\n[Desktop Action new]\nType=Application\n")
        << u"org.example.App"_s << false;
    // TryExec names a program that must exist for the entry to count. An absolute path is checked
    // as it is.
    QTest::newRow("TryExec missing") << u"data/applications/org.example.App.desktop"_s
                                     << app + "TryExec=/nonexistent/kestrin-test-app\n"
                                     << u"org.example.App"_s << false;
    // A bare name is looked up on PATH, where init() has put the gio script.
    QTest::newRow("TryExec on PATH")
        << u"data/applications/org.example.App.desktop"_s << app + "TryExec=gio\n"
        << u"org.example.App"_s << true;
    // The id of an entry in a subfolder joins the parts of its path with dashes, so
    // vendor/app.desktop is known as vendor-app and, as the next rows show, by no other name.
    QTest::newRow("subfolder id") << u"data/applications/vendor/app.desktop"_s << app
                                  << u"vendor-app"_s << true;
    QTest::newRow("subfolder file by its own name")
        << u"data/applications/vendor/app.desktop"_s << app << u"app"_s << false;
    QTest::newRow("a slash is no id")
        << u"data/applications/vendor/app.desktop"_s << app << u"vendor/app"_s << false;
    // Turning the dash into a slash would make this "../evil" and reach data/evil.desktop, outside
    // the applications folder. The file exists, so false shows that the search does not go there.
    QTest::newRow("no climbing out") << u"data/evil.desktop"_s << app << u"..-evil"_s << false;
    QTest::newRow("without the extension")
        << u"data/applications/org.example.App"_s << app << u"org.example.App"_s << false;
}

void TstHostDesktopApps::detect()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, bundleId);
    QFETCH(bool, found);
    QVERIFY(writeFile(path(file), contents));
    QCOMPARE(awaitTask(call(u"detect"_s, map({{"bundle_id", bundleId}}))), EncodableValue(found));
}

void TstHostDesktopApps::detectSkipsTransientLocationsAndTriesTheNext()
{
    const EncodableValue arguments = map({{"bundle_id", u"org.example.App"_s}});
    // The user's entry is a link into the temporary directory: it does not count.
    QVERIFY(writeFile(path(u"tmp/mounted/org.example.App.desktop"_s), kApplication));
    // What counts is where the link leads, not where it lies, and it leads into the folder that
    // TMPDIR names.
    QVERIFY(QFile::link(path(u"tmp/mounted/org.example.App.desktop"_s),
                        path(u"data/applications/org.example.App.desktop"_s)));
    QCOMPARE(awaitTask(call(u"detect"_s, arguments)), EncodableValue(false));
    // A broken link is skipped as well.
    QVERIFY(QFile::link(path(u"nowhere.desktop"_s), path(u"data/applications/other.desktop"_s)));
    QCOMPARE(awaitTask(call(u"detect"_s, map({{"bundle_id", u"other"_s}}))), EncodableValue(false));

    // The system folder's entry is the first one left.
    QVERIFY(writeFile(path(u"sys/applications/org.example.App.desktop"_s), kApplication));
    // The user's link is still in place, so the search must have gone on past it to the system
    // folder.
    QCOMPARE(awaitTask(call(u"detect"_s, arguments)), EncodableValue(true));
    QCOMPARE(awaitTask(call(u"open"_s, arguments)), EncodableValue(true));
    QCOMPARE(gioCalls(),
             QList<QStringList>({{u"launch"_s,
                                  QFileInfo(path(u"sys/applications/org.example.App.desktop"_s))
                                      .canonicalFilePath()}}));

    // A hidden user entry hides the system one.
    QFile::remove(path(u"data/applications/org.example.App.desktop"_s));
    // The link had to be removed first, since writing through it would have changed the file in
    // "tmp". Unlike a transient entry, a hidden one ends the search, although the system's entry
    // is still there.
    QVERIFY(writeFile(path(u"data/applications/org.example.App.desktop"_s),
                      QByteArray(kApplication) + "Hidden=true\n"));
    QCOMPARE(awaitTask(call(u"detect"_s, arguments)), EncodableValue(false));
}

void TstHostDesktopApps::openLaunchesTheResolvedEntry_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("opened");
    QTest::newRow("gio succeeds") << QByteArray("0") << true;
    // The answer follows gio's exit status: zero is true, the other values tried here are false.
    QTest::newRow("gio fails") << QByteArray("1") << false;
    QTest::newRow("gio fails otherwise") << QByteArray("2") << false;
}

void TstHostDesktopApps::openLaunchesTheResolvedEntry()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, opened);
    qputenv("FAKE_GIO_STATUS", status);
    // Spaces, quotes and a dollar sign reach gio as one argument, untouched.
    const QString bundleId = u"it's \"my\" $HOME app"_s;
    // The entry lies elsewhere and is linked into the applications folder, so the log shows that
    // gio receives the resolved path and not the link.
    QVERIFY(writeFile(path(u"real/"_s + bundleId + u".desktop"_s), kApplication));
    QVERIFY(QFile::link(path(u"real/"_s + bundleId + u".desktop"_s),
                        path(u"data/applications/"_s + bundleId + u".desktop"_s)));
    QCOMPARE(awaitTask(call(u"open"_s, map({{"bundle_id", bundleId}}))), EncodableValue(opened));
    // Holds for the failing rows too, because the script writes its log before it exits.
    QCOMPARE(gioCalls(),
             QList<QStringList>(
                 {{u"launch"_s,
                   QFileInfo(path(u"real/"_s + bundleId + u".desktop"_s)).canonicalFilePath()}}));
}

void TstHostDesktopApps::openWithoutAnEntryRunsNothing()
{
    QCOMPARE(awaitTask(call(u"open"_s, map({{"bundle_id", u"org.example.Missing"_s}}))),
             EncodableValue(false));
    // No gio on the path at all: false, not a hang.
    QVERIFY(writeFile(path(u"data/applications/org.example.App.desktop"_s), kApplication));
    // This folder does not exist, and the original path is left out, so neither the script nor a
    // real gio can be found.
    qputenv("PATH", path(u"empty"_s).toLocal8Bit());
    QCOMPARE(awaitTask(call(u"open"_s, map({{"bundle_id", u"org.example.App"_s}}))),
             EncodableValue(false));
    QVERIFY(gioCalls().isEmpty());
}

void TstHostDesktopApps::openPastTheTimeOut()
{
    // Replaces the channel from init() by one that waits just 300 ms for gio.
    m_channel = std::make_unique<DesktopAppsChannel>(*m_host, m_window.get(), 300ms);
    // Twenty seconds lie well beyond both the 300 ms limit and the ten seconds allowed below, so
    // an early answer can only come from the time-out.
    qputenv("FAKE_GIO_SLEEP", "20");
    QVERIFY(writeFile(path(u"data/applications/org.example.App.desktop"_s), kApplication));
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(awaitTask(call(u"open"_s, map({{"bundle_id", u"org.example.App"_s}}))),
             EncodableValue(false));
    QVERIFY2(elapsed.elapsed() < 10000, "answered at the time-out, not when gio ended");
    // The script logs before it sleeps, so gio did start, and the answer is false all the same.
    QCOMPARE(gioCalls().size(), 1);
}

void TstHostDesktopApps::installRefusals_data()
{
    // The first column is the file to create, if there is one. The second is the path to send,
    // which is placed in the test folder when it begins with a slash.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("argument");
    QTest::newRow("relative path") << u"Downloads/App.dmg"_s << u"Downloads/App.dmg"_s;
    // The file exists, so the refusal is down to its name: the extension must be in small letters.
    QTest::newRow("extension in capitals") << u"App.DMG"_s << u"/App.DMG"_s;
    QTest::newRow("another extension") << u"App.exe"_s << u"/App.exe"_s;
    QTest::newRow("a dmg within the name") << u"App.dmg.zip"_s << u"/App.dmg.zip"_s;
    // Nothing stands before the extension, so this is a hidden file and not a named installer.
    QTest::newRow("only an extension") << u".dmg"_s << u"/.dmg"_s;
    QTest::newRow("no such pkg") << QString() << u"/Missing.pkg"_s;
    // The file inside is what makes Folder.dmg a folder.
    QTest::newRow("a folder") << u"Folder.dmg/inner"_s << u"/Folder.dmg"_s;
    QTest::newRow("empty path") << QString() << QString();
}

void TstHostDesktopApps::installRefusals()
{
    QFETCH(QString, file);
    QFETCH(QString, argument);
    if (!file.isEmpty())
        QVERIFY(writeFile(path(file), "installer"));
    // Rows name absolute paths from the test folder.
    const QString sent = argument.startsWith(u'/') ? m_env->path() + argument : argument;
    QCOMPARE(awaitTask(call(u"install"_s, installArguments(sent))), EncodableValue(false));
    QVERIFY(gioCalls().isEmpty());
    // A refused file must be left as it was, without a marker.
    if (!file.isEmpty())
        QVERIFY(readAttribute(path(file), DesktopAppsChannel::kMarkerAttribute).isEmpty());
}

void TstHostDesktopApps::installMarksAndOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("opened");
    QTest::newRow("dmg") << u"App.dmg"_s << QByteArray("0") << true;
    QTest::newRow("pkg") << u"App.pkg"_s << QByteArray("0") << true;
    QTest::newRow("spaces and quotes") << u"My \"new\" app's 1.0.dmg"_s << QByteArray("0") << true;
    // The marker is written before gio runs, so the checks on it hold for this row too.
    QTest::newRow("gio cannot open it") << u"App.dmg"_s << QByteArray("4") << false;
}

void TstHostDesktopApps::installMarksAndOpens()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, status);
    QFETCH(bool, opened);
    qputenv("FAKE_GIO_STATUS", status);
    const QString file = path(u"downloads/"_s + name);
    QVERIFY(writeFile(file, "installer"));
    // An earlier marker is replaced.
    const bool attributes = userAttributesWork(path(u"downloads"_s));
    if (attributes) {
        // The length 16 is that of the text without its closing NUL, and the flags of 0 allow both
        // creating and replacing.
        QCOMPARE(::setxattr(QFile::encodeName(file).constData(),
                            DesktopAppsChannel::kMarkerAttribute.constData(),
                            "old-marker-value",
                            16,
                            0),
                 0);
    }
    // The marker carries a time in whole seconds. Taken before and after the call, these two bound
    // what it may say.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const EncodableValue answer = awaitTask(call(u"install"_s, installArguments(file)));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Where attributes do not work the refusal is still checked, and only then is the rest
    // skipped.
    if (!attributes) {
        // The marker could not be written: the installer is not handed over.
        QCOMPARE(answer, EncodableValue(false));
        QVERIFY(gioCalls().isEmpty());
        QSKIP("this file system refuses user attributes");
    }
    QCOMPARE(answer, EncodableValue(opened));
    // The path arrives as one argument, with its spaces and quotes untouched, so no shell has
    // split it.
    QCOMPARE(gioCalls(), QList<QStringList>({{u"open"_s, file}}));
    const QByteArray marker = readAttribute(file, DesktopAppsChannel::kMarkerAttribute);
    const QRegularExpressionMatch match =
        QRegularExpression(u"^0081;([0-9a-f]+);Kestrin;$"_s).match(QString::fromLatin1(marker));
    QVERIFY2(match.hasMatch(), marker.constData());
    // The time is written in hexadecimal, hence the base of 16.
    const qint64 seconds = match.captured(1).toLongLong(nullptr, 16);
    QVERIFY(seconds >= before && seconds <= after);
    // The number is not padded with zeros.
    QVERIFY(!match.captured(1).startsWith(u'0'));
    // A fixed time shows the exact text, small letters included.
    QCOMPARE(DesktopAppsChannel::markerValue(0x65a1b2c3), QByteArray("0081;65a1b2c3;Kestrin;"));
}

void TstHostDesktopApps::installWhenTheMarkerIsRefused()
{
    const QString file = path(u"downloads/App.dmg"_s);
    QVERIFY(writeFile(file, "installer"));
    // Lives to the end of the function, so the flag is cleared before cleanup() removes the
    // folder.
    const ImmutableFile immutable(file);
    // Without the flag the marker could be written, and the refusal expected below would not come.
    if (!immutable.isSet())
        QSKIP("cannot make a file immutable here");
    QCOMPARE(awaitTask(call(u"install"_s, installArguments(file))), EncodableValue(false));
    QVERIFY(gioCalls().isEmpty());
}

void TstHostDesktopApps::installOpensOnlyTheVerifiedFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("no identity") << u"no identity"_s;
    // The hardest change to notice, as path, inode, size and modification time stay the same.
    QTest::newRow("rewritten in place, modification time restored") << u"rewritten"_s;
    QTest::newRow("renamed over before the call") << u"renamed before"_s;
    QTest::newRow("renamed over right before the open") << u"renamed at the open"_s;
}

void TstHostDesktopApps::installOpensOnlyTheVerifiedFile()
{
    QFETCH(QString, change);
    const QString file = path(u"downloads/App.dmg"_s);
    QVERIFY(writeFile(file, "verified"));
    const QString other = path(u"downloads/other"_s);
    // "verified" and "replaced" both have eight bytes, so the size does not give the change away.
    QVERIFY(writeFile(other, "replaced"));
    // Without attributes the install is refused anyway, so false would prove nothing about the
    // identity.
    if (!userAttributesWork(path(u"downloads"_s)))
        QSKIP("this file system refuses user attributes");
    // The library leaves the verified file read-only.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    // The identity is taken here, before any of the changes below, as the library would have taken
    // it when it verified the file.
    EncodableValue arguments = installArguments(file);
    // Puts another inode under the same name in one step. A failing QCOMPARE leaves only the
    // lambda, but the test is still marked as failed.
    const auto renameOver = [&] {
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    };
    if (change == u"no identity") {
        // The path alone is not enough: without an identity nothing is opened.
        arguments = map({{"path", file}});
    } else if (change == u"rewritten") {
        struct stat before
        {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        // Past the clock's step, as another process would come later than the check.
        std::this_thread::sleep_for(20ms);
        // The file was made read-only above, so it must be writable again before it can be
        // rewritten in place.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(writeFile(file, "replaced"));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        // Restores the times of access and modification. The time of the last status change cannot
        // be set this way and moves on, which is the trace that remains.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        QFile::setPermissions(file, QFile::ReadOwner);
    } else if (change == u"renamed before") {
        renameOver();
    } else {
        // The hook runs after the call has begun, right before the open, so checking the identity
        // once at the start would let the other file through.
        m_channel->setBeforeOpen(renameOver);
    }
    QCOMPARE(awaitTask(call(u"install"_s, arguments)), EncodableValue(false));
    // The answer alone could also stem from a gio that failed; the empty log shows that it was not
    // started.
    QVERIFY(gioCalls().isEmpty());
}

QTEST_MAIN(TstHostDesktopApps)
#include "tst_host_desktop_apps.moc"
