/*
 * Runs stageDevelopmentAttachments on real files, folders, links and a socket. Before a test, init
 * makes a new temporary directory with a "run" folder in it as the staging root, and the tests put
 * their sources beside that folder. A successful call is judged by the returned attachments and by
 * the copies below root/attachments/<position in the list>/. A refused call is judged by the
 * English text of the DevelopmentException, which englishFailure turns into a plain string. The
 * limit tests sit exactly on a boundary and one step past it.
 */
#include "features/dev_agent/engine/development_attachment_staging.h"
#include "features/dev_agent/engine/development_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The size is set by resizing, so the contents are zero bytes and a 20 MiB file needs no buffer.
// Size 0 leaves the empty file that opening creates. QVERIFY returns only from this helper: a
// failure here marks the test as failed, but the caller carries on.
void writeFile(const QString &path, qint64 size = 1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (size > 0) {
        QVERIFY(file.resize(size));
    }
}

DevelopmentAttachment attachment(const QString &path, DevelopmentAttachmentKind kind)
{
    return {.path = path, .name = QFileInfo(path).fileName(), .kind = kind};
}

// An empty result means that staging succeeded, so a row that should pass compares with QString().
// Only DevelopmentException is caught; another exception type would leave the test.
QString englishFailure(const QString &root, const QList<DevelopmentAttachment> &items)
{
    try {
        stageDevelopmentAttachments(root, items);
    } catch (const DevelopmentException &error) {
        return error.english();
    }
    return {};
}

const QString kUnsupported = u"An attachment is unavailable or unsupported."_s;
// One message covers both budgets, so entryLimit and byteLimit each keep the other total far below
// its limit to show which one was hit.
const QString kLimit =
    u"Attachments may contain up to 20 MB and 1,000 files or folders in total."_s;

} // namespace

class TestDevelopmentAttachmentStaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void countLimit_data();
    void countLimit();
    void entryLimit_data();
    void entryLimit();
    void byteLimit_data();
    void byteLimit();
    void folderLeavesOutGitAndLinks();
    void unsupported_data();
    void unsupported();
    void socketInsideFolderFails();
    void folderHoldingRootFails();
    void imageCommasStagedAsUnderscores();
    void pastedImagesAsClipboardPng();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Lies inside m_dir on purpose: folderHoldingRootFails attaches m_dir itself as a folder that
    // contains the root.
    QString root() const { return path(u"run"_s); }

    // Held by pointer so that init can replace the directory and cleanup can delete it between
    // tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every data row too, so a row never sees files staged by the row before
// it.
void TestDevelopmentAttachmentStaging::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(root());
}

void TestDevelopmentAttachmentStaging::cleanup()
{
    // Destroying the QTemporaryDir removes the sources and the staged copies from the disk.
    m_dir.reset();
}

void TestDevelopmentAttachmentStaging::countLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("passes");
    QTest::newRow("ten") << 10 << true;
    QTest::newRow("eleven") << 11 << false;
}

void TestDevelopmentAttachmentStaging::countLimit()
{
    QFETCH(int, count);
    QFETCH(bool, passes);
    QList<DevelopmentAttachment> items;
    for (int i = 0; i < count; ++i) {
        // One byte per file, so eleven items come to 11 bytes and 11 entries, and only the number
        // of items can be the reason for a refusal.
        writeFile(path(u"in/f%1.txt"_s.arg(i)));
        items << attachment(path(u"in/f%1.txt"_s.arg(i)), DevelopmentAttachmentKind::file);
    }
    if (passes) {
        QCOMPARE(stageDevelopmentAttachments(root(), items).size(), count);
        // The numbered folder is the item's zero-based position, so 9 is the last of ten.
        QVERIFY(QFile::exists(root() + u"/attachments/9/f9.txt"_s));
    } else {
        QCOMPARE(englishFailure(root(), items), u"Attach up to 10 items."_s);
        // Too many items must leave no attachments folder behind, not even an empty one.
        QVERIFY(!QDir(root() + u"/attachments"_s).exists());
    }
}

void TestDevelopmentAttachmentStaging::entryLimit_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("passes");
    // The attached folder counts as an entry itself: 999 files + 1 folder = 1,000, which is still
    // allowed, while 1,000 files + 1 folder = 1,001 is not.
    QTest::newRow("999 files and the folder") << 999 << true;
    QTest::newRow("1000 files and the folder") << 1000 << false;
}

void TestDevelopmentAttachmentStaging::entryLimit()
{
    QFETCH(int, files);
    QFETCH(bool, passes);
    // Empty files keep the byte total at zero, so the entry count alone decides.
    for (int i = 0; i < files; ++i)
        writeFile(path(u"many/f%1"_s.arg(i)), 0);
    const QList<DevelopmentAttachment> items{
        attachment(path(u"many"_s), DevelopmentAttachmentKind::folder)};
    QCOMPARE(englishFailure(root(), items), passes ? QString() : kLimit);
}

void TestDevelopmentAttachmentStaging::byteLimit_data()
{
    QTest::addColumn<qint64>("secondSize");
    QTest::addColumn<bool>("passes");
    const qint64 budget = 20 * 1024 * 1024;
    // The first file always has 1,000 bytes. With a budget of 20,971,520 the second gets
    // 20,970,520, which makes the sum exactly the budget; the next row adds one byte and goes
    // over.
    QTest::newRow("exactly 20 MiB") << budget - 1000 << true;
    QTest::newRow("one byte more") << budget - 999 << false;
}

void TestDevelopmentAttachmentStaging::byteLimit()
{
    QFETCH(qint64, secondSize);
    QFETCH(bool, passes);
    // Neither file exceeds the budget alone, so the failing row shows that sizes are added up
    // across attachments.
    writeFile(path(u"in/a.bin"_s), 1000);
    writeFile(path(u"in/b.bin"_s), secondSize);
    const QList<DevelopmentAttachment> items{
        attachment(path(u"in/a.bin"_s), DevelopmentAttachmentKind::file),
        attachment(path(u"in/b.bin"_s), DevelopmentAttachmentKind::file)};
    QCOMPARE(englishFailure(root(), items), passes ? QString() : kLimit);
}

// Links and .git folders inside an attached folder are left out without an error, whereas
// unsupported() shows that the same things are refused when attached directly.
void TestDevelopmentAttachmentStaging::folderLeavesOutGitAndLinks()
{
    writeFile(path(u"proj/src/main.cpp"_s));
    writeFile(path(u"proj/.git/HEAD"_s));
    // Upper case and one level down: the name must match whatever its case and at whatever depth
    // it is found here.
    writeFile(path(u"proj/sub/.GIT/config"_s));
    QVERIFY(QFile::link(path(u"proj/src/main.cpp"_s), path(u"proj/link.cpp"_s)));
    const QList<DevelopmentAttachment> staged = stageDevelopmentAttachments(
        root(), {attachment(path(u"proj"_s), DevelopmentAttachmentKind::folder)});
    QCOMPARE(staged.size(), 1);
    QCOMPARE(staged[0].path, root() + u"/attachments/0/proj"_s);
    QCOMPARE(staged[0].name, u"proj"_s);
    QVERIFY(QFile::exists(staged[0].path + u"/src/main.cpp"_s));
    QVERIFY(!QFileInfo::exists(staged[0].path + u"/.git"_s));
    QVERIFY(!QFileInfo::exists(staged[0].path + u"/sub/.GIT"_s));
    // The parent of the skipped folder is still staged, though nothing else was in it.
    QVERIFY(QFileInfo::exists(staged[0].path + u"/sub"_s));
    QVERIFY(!QFileInfo(staged[0].path + u"/link.cpp"_s).exists());
    // exists() follows links and would also be false for a copied link with a missing target, so
    // the link itself is checked separately.
    QVERIFY(!QFileInfo(staged[0].path + u"/link.cpp"_s).isSymLink());
}

void TestDevelopmentAttachmentStaging::unsupported_data()
{
    QTest::addColumn<QString>("source");
    // The kind travels as an int and is cast back in unsupported().
    QTest::addColumn<int>("kind");
    QTest::newRow("link attached as a file")
        << u"link.txt"_s << int(DevelopmentAttachmentKind::file);
    QTest::newRow("folder attached as a file")
        << u"folder"_s << int(DevelopmentAttachmentKind::file);
    QTest::newRow("file attached as a folder")
        << u"plain.txt"_s << int(DevelopmentAttachmentKind::folder);
    QTest::newRow("missing") << u"gone.txt"_s << int(DevelopmentAttachmentKind::image);
    // A .git folder picked directly is an error, again with the case ignored.
    QTest::newRow("a .git folder") << u"folder/.Git"_s << int(DevelopmentAttachmentKind::folder);
    // QFileInfo("/").fileName() is empty, so attachment() passes on an empty name.
    QTest::newRow("the root has no name") << u"/"_s << int(DevelopmentAttachmentKind::folder);
}

void TestDevelopmentAttachmentStaging::unsupported()
{
    QFETCH(QString, source);
    QFETCH(int, kind);
    writeFile(path(u"plain.txt"_s));
    QDir().mkpath(path(u"folder/.Git"_s));
    QVERIFY(QFile::link(path(u"plain.txt"_s), path(u"link.txt"_s)));
    // A source with a leading slash is used as it stands; joined to the temporary directory, "/"
    // would no longer be the file system root.
    const QString full = source.startsWith(u'/') ? source : path(source);
    QCOMPARE(englishFailure(root(), {attachment(full, DevelopmentAttachmentKind(kind))}),
             kUnsupported);
}

// A socket is neither file, folder nor link. Unlike a link, it makes the whole folder fail, and
// with a different message from kUnsupported.
void TestDevelopmentAttachmentStaging::socketInsideFolderFails()
{
    QDir().mkpath(path(u"box"_s));
    const QByteArray socketPath = path(u"box/s.sock"_s).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. The strict comparison leaves room for the closing zero, which the
    // zero-initialised address already holds.
    QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // The text is kept and compared only after close, since a failing QCOMPARE returns at once and
    // would leave the descriptor open.
    const QString failure =
        englishFailure(root(), {attachment(path(u"box"_s), DevelopmentAttachmentKind::folder)});
    ::close(fd);
    QCOMPARE(failure, u"An attachment is unavailable or is a symbolic link."_s);
}

// Staging writes below the root, so a source that contains the root would take in its own copies.
// Both the parent of the root and the root itself must be refused.
void TestDevelopmentAttachmentStaging::folderHoldingRootFails()
{
    const QString expected =
        u"Choose an attachment folder outside the system temporary directory hierarchy."_s;
    QCOMPARE(englishFailure(root(), {attachment(m_dir->path(), DevelopmentAttachmentKind::folder)}),
             expected);
    QCOMPARE(englishFailure(root(), {attachment(root(), DevelopmentAttachmentKind::folder)}),
             expected);
    // A link to it is no folder: links are not followed.
    QVERIFY(QFile::link(m_dir->path(), path(u"outer-link"_s)));
    QCOMPARE(englishFailure(root(),
                            {attachment(path(u"outer-link"_s), DevelopmentAttachmentKind::folder)}),
             kUnsupported);
    // A root reached through a link is compared resolved.
    QVERIFY(QFile::link(root(), path(u"run-link"_s)));
    QCOMPARE(englishFailure(path(u"run-link"_s),
                            {attachment(m_dir->path(), DevelopmentAttachmentKind::folder)}),
             expected);
}

void TestDevelopmentAttachmentStaging::imageCommasStagedAsUnderscores()
{
    writeFile(path(u"in/a,b.png"_s), 10);
    const QList<DevelopmentAttachment> staged = stageDevelopmentAttachments(
        root(), {attachment(path(u"in/a,b.png"_s), DevelopmentAttachmentKind::image)});
    QCOMPARE(staged[0].path, root() + u"/attachments/0/a_b.png"_s);
    // Only the staged path loses the comma; the name keeps the original spelling for display or
    // later use by the caller.
    QCOMPARE(staged[0].name, u"a,b.png"_s);
    QVERIFY(staged[0].kind == DevelopmentAttachmentKind::image);
    QVERIFY(QFile::exists(staged[0].path));
}

void TestDevelopmentAttachmentStaging::pastedImagesAsClipboardPng()
{
    // An empty path with bytes filled in is an image that has no source file. It is staged twice
    // to show that the numbered folders keep equal file names apart.
    const DevelopmentAttachment pasted{.path = QString(),
                                       .name = u"Pasted image.png"_s,
                                       .kind = DevelopmentAttachmentKind::image,
                                       .bytes = QByteArray("PNGDATA")};
    const QList<DevelopmentAttachment> staged =
        stageDevelopmentAttachments(root(), {pasted, pasted});
    // The file name is fixed and does not come from the name field, which is returned unchanged.
    QCOMPARE(staged[0].path, root() + u"/attachments/0/clipboard.png"_s);
    QCOMPARE(staged[1].path, root() + u"/attachments/1/clipboard.png"_s);
    QCOMPARE(staged[1].name, u"Pasted image.png"_s);
    QFile file(staged[1].path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("PNGDATA"));
}

QTEST_GUILESS_MAIN(TestDevelopmentAttachmentStaging)
#include "tst_development_attachment_staging.moc"
