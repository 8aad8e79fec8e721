/*
 * Tests for the storage sheets, run against a fake HTTP service that counts the requests it gets.
 * Some tests drive the entries state or the zoom view directly; the others open a real sheet in a
 * test window and look up its widgets by accessor or object name. Routes are registered before the
 * state or sheet is built, because loading the first entry begins at once. Answers arrive through
 * the event loop, so loaded content is awaited with the QTRY macros, while panels that need no
 * loading are checked directly.
 */
#include "storage_service_fixture.h"
#include "storage_sheet_window.h"

#include "features/storage/storage_entries_sheet.h"
#include "features/storage/storage_entries_sheet_state.h"
#include "features/storage/storage_preview_sheet.h"
#include "features/storage/storage_zoom_view.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds an entry whose filename falls back to the id. The content address stays unset, so a test
// that expects a load has to fill in contentUrl itself.
StorageArtifactEntry
entry(const QString &id, const QString &mimeType, bool previewable, const QString &filename = {})
{
    StorageArtifactEntry made;
    made.id = id;
    made.path = u"src/"_s + (filename.isEmpty() ? id : filename);
    made.filename = filename.isEmpty() ? id : filename;
    made.mimeType = mimeType;
    made.previewable = previewable;
    return made;
}

// The CRC of a PNG chunk (type and data).
quint32 crc32(const QByteArray &bytes)
{
    // The register starts as all ones and is inverted at the end, as the PNG checksum requires;
    // leaving out either step gives a value that decoders reject.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // When the lowest bit is 1, 0u - 1u is a mask of all ones and the polynomial is mixed in;
        // when it is 0, the mask is 0 and the step is a plain shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Has Qt encode a plain coloured image, which yields a real PNG of the wanted size without a data
// file. The buffer writes straight into bytes, so the array is complete once save() returns.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. Since Q_OBJECT stands in a .cpp file, the .moc include at the end is needed to
// link.
class TestStorageSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialSelection_data();
    void initialSelection();
    void previewKinds_data();
    void previewKinds();
    void zeroBytesAndFailuresAreUnavailable();
    void newestLoadWins();
    void textIsUtf8WithReplacementsInAReadOnlyMonospaceView();
    void entriesWithoutDownloadRightHaveNoButton();
    void emptyEntriesShowOnlyTheText();
    void previewOfAReportedArtifactShowsOnlyTheHiddenText();
    void previewImageFromContentWithoutUsableAddress();
    void hugeImageShowsTheUnavailablePanel();
    void videoPanelOpensOnlyWebPlayback_data();
    void videoPanelOpensOnlyWebPlayback();
    void otherKindsAreUnavailableWithoutDownload();
    void zoomStaysWithinItsLimits();
};

void TestStorageSheets::initialSelection_data()
{
    // The selected column is the index expected to be chosen at the start: the first previewable
    // entry, or index 0 if there is none. For {false, false, true} that is 2.
    QTest::addColumn<QList<bool>>("previewable");
    QTest::addColumn<int>("selected");
    QTest::newRow("third previewable") << QList<bool>{false, false, true} << 2;
    QTest::newRow("none previewable") << QList<bool>{false, false} << 0;
    QTest::newRow("first previewable") << QList<bool>{true, true} << 0;
}

void TestStorageSheets::initialSelection()
{
    QFETCH(QList<bool>, previewable);
    QFETCH(int, selected);
    StorageServiceFixture f;
    // The wildcard serves e0, e1 and so on alike, so the test can tell a wrong choice only by the
    // selected id, not by a failed load.
    f.service.route("GET", "/files/*", FakeResponse::bytes("text", "text/plain"));
    QList<StorageArtifactEntry> entries;
    for (int i = 0; i < previewable.size(); ++i) {
        StorageArtifactEntry made = entry(u"e%1"_s.arg(i), u"text/plain"_s, previewable.at(i));
        made.contentUrl = f.service.url(u"/files/e%1"_s.arg(i)).toString();
        entries.append(made);
    }
    StorageEntriesSheetState state(*f.storage, entries);
    QCOMPARE(state.selected()->id, u"e%1"_s.arg(selected));
    if (previewable.contains(true)) {
        // Checked before the event loop has run: the constructor itself must already have moved
        // the state to loading. The text can only show up later, hence the retrying compare below.
        QCOMPARE(state.preview(), StorageEntriesSheetState::Preview::loading);
        QTRY_COMPARE(state.preview(), StorageEntriesSheetState::Preview::text);
    } else {
        QCOMPARE(state.preview(), StorageEntriesSheetState::Preview::unavailable);
        // Gives an unwanted request time to reach the service. Without the pause, the count could
        // be 0 merely because nothing had been delivered yet.
        QTest::qWait(20);
        QCOMPARE(f.service.requestCount(), 0);
    }
}

// The rows fix the order of the rules. An image type wins over an .md name, and a generic
// octet-stream type becomes text only through a lower-case .md ending. Matching is case-sensitive,
// so README.MD and Image/png are both unavailable.
void TestStorageSheets::previewKinds_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<int>("kind");
    using P = StorageEntriesSheetState::Preview;
    QTest::newRow("png") << u"image/png"_s << u"a.png"_s << int(P::image);
    QTest::newRow("image named .md") << u"image/svg+xml"_s << u"a.md"_s << int(P::image);
    QTest::newRow("text") << u"text/x-c++"_s << u"main.cpp"_s << int(P::text);
    QTest::newRow("octet-stream .md")
        << u"application/octet-stream"_s << u"README.md"_s << int(P::text);
    QTest::newRow("octet-stream .MD")
        << u"application/octet-stream"_s << u"README.MD"_s << int(P::unavailable);
    QTest::newRow("json after a word") << u"application/ld+json"_s << u"a"_s << int(P::text);
    QTest::newRow("capital Image") << u"Image/png"_s << u"a.png"_s << int(P::unavailable);
    QTest::newRow("zip") << u"application/zip"_s << u"a.zip"_s << int(P::unavailable);
}

void TestStorageSheets::previewKinds()
{
    QFETCH(QString, mimeType);
    QFETCH(QString, filename);
    QFETCH(int, kind);
    // The entry is marked previewable in each row, so only the type and the filename decide. The
    // enum is compared as int because the data column is an int.
    QCOMPARE(int(StorageEntriesSheetState::previewKindOf(entry(u"e"_s, mimeType, true, filename))),
             kind);
}

void TestStorageSheets::zeroBytesAndFailuresAreUnavailable()
{
    StorageServiceFixture f;
    f.service.route("GET", "/files/empty", FakeResponse::bytes({}, "image/png"));
    f.service.route("GET", "/files/broken", FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    StorageArtifactEntry empty = entry(u"empty"_s, u"image/png"_s, true);
    empty.contentUrl = f.service.url(u"/files/empty").toString();
    StorageArtifactEntry broken = entry(u"broken"_s, u"text/plain"_s, true);
    broken.contentUrl = f.service.url(u"/files/broken").toString();
    // Both entries are previewable, so the first one, with the empty body, is selected and loaded
    // by the constructor.
    StorageEntriesSheetState state(*f.storage, {empty, broken});
    // Waits only for loading to end, not for the expected result, so a wrong final kind fails at
    // once in the compare below instead of running into the timeout.
    QTRY_VERIFY(state.preview() != StorageEntriesSheetState::Preview::loading);
    QCOMPARE(state.preview(), StorageEntriesSheetState::Preview::unavailable);
    state.select(broken);
    QTRY_VERIFY(state.preview() != StorageEntriesSheetState::Preview::loading);
    QCOMPARE(state.preview(), StorageEntriesSheetState::Preview::unavailable);
}

// Loads overlap here: the constructor starts the slow entry, then select() moves on to the fast
// one before the first answer is there. A late answer must not replace the content of the newer
// selection.
void TestStorageSheets::newestLoadWins()
{
    StorageServiceFixture f;
    FakeResponse slow = FakeResponse::bytes("first", "text/plain");
    slow.delayMs = 400;
    f.service.route("GET", "/files/one", slow);
    f.service.route("GET", "/files/two", FakeResponse::bytes("second", "text/plain"));
    StorageArtifactEntry one = entry(u"one"_s, u"text/plain"_s, true);
    one.contentUrl = f.service.url(u"/files/one").toString();
    StorageArtifactEntry two = entry(u"two"_s, u"text/plain"_s, true);
    two.contentUrl = f.service.url(u"/files/two").toString();
    StorageEntriesSheetState state(*f.storage, {one, two});
    state.select(two);
    QTRY_COMPARE(state.bytes(), QByteArray("second"));
    // The first answer is held back for 400 ms, so after 600 ms more it has had its chance to
    // arrive and overwrite the bytes.
    QTest::qWait(600);
    QCOMPARE(state.bytes(), QByteArray("second"));
    QCOMPARE(state.selected()->id, u"two"_s);
}

void TestStorageSheets::textIsUtf8WithReplacementsInAReadOnlyMonospaceView()
{
    StorageServiceFixture f;
    // The bytes FF and FE cannot occur in UTF-8, so each one turns into its own U+FFFD. The space
    // after \xfe also ends the hex escape; without it the e of "end" would be read as another hex
    // digit.
    f.service.route("GET", "/files/t", FakeResponse::bytes("ok \xff\xfe end", "text/plain"));
    SheetWindow w;
    StorageArtifact artifact;
    artifact.title = u"Engine"_s;
    // This right is what makes the download button visible;
    // entriesWithoutDownloadRightHaveNoButton() covers the default artifact without it.
    artifact.permissions.download = true;
    StorageArtifactEntry text = entry(u"t"_s, u"text/plain"_s, true, u"notes.txt"_s);
    text.contentUrl = f.service.url(u"/files/t").toString();
    QList<QString> downloads;
    // Started detached so that the test can go on and work with the sheet while it is open. The
    // callback refers to the local list, which therefore has to outlive the clicks below.
    runDetached(StorageEntriesSheet::show(
        w.home,
        artifact,
        {text, entry(u"z"_s, u"application/zip"_s, false)},
        *f.storage,
        [&downloads](const StorageArtifactEntry &e) { downloads.append(e.id); }));
    auto *sheet = w.wait<StorageEntriesSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->list()->height(), StorageEntriesSheet::kListHeight);
    QTRY_COMPARE(sheet->previewStack()->currentWidget(), sheet->textPreview());
    QCOMPARE(sheet->textPreview()->toPlainText(), u"ok \uFFFD\uFFFD end"_s);
    QVERIFY(sheet->textPreview()->isReadOnly());
    QVERIFY(QFontInfo(sheet->textPreview()->font()).fixedPitch());
    auto *download = sheet->findChild<QToolButton *>(u"storage-entries-download"_s);
    QVERIFY(download && download->isVisible());
    // The click must hand over the selected entry, t, and must leave the sheet open, since the
    // rest of the test goes on using it.
    QTest::mouseClick(download, Qt::LeftButton);
    QCOMPARE(downloads, QList<QString>{u"t"_s});
    QVERIFY(sheet->isVisible());
    w.shot(sheet, u"entries-sheet"_s);
    // Choosing the archive shows the unavailable panel.
    QListView *list = sheet->list();
    // An item view takes its mouse events on the viewport, and visualRect() is in viewport
    // coordinates, so the click is aimed there. Row 1 is the zip entry.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(1, 0)).center());
    // No waiting is needed from here on: the archive is not previewable, so nothing is loaded and
    // the panel changes within the click.
    QCOMPARE(sheet->state()->selected()->id, u"z"_s);
    QCOMPARE(sheet->previewStack()->currentWidget()->objectName(),
             u"storage-entries-unavailable"_s);
}

void TestStorageSheets::entriesWithoutDownloadRightHaveNoButton()
{
    StorageServiceFixture f;
    SheetWindow w;
    StorageArtifact artifact;
    runDetached(StorageEntriesSheet::show(
        w.home, artifact, {entry(u"z"_s, u"application/zip"_s, false)}, *f.storage, {}));
    auto *sheet = w.wait<StorageEntriesSheet>();
    QVERIFY(sheet);
    // The button is still part of the sheet, only not visible. The lookup is dereferenced
    // directly, so leaving the button out altogether would crash this test.
    QVERIFY(!sheet->findChild<QToolButton *>(u"storage-entries-download"_s)->isVisible());
}

void TestStorageSheets::emptyEntriesShowOnlyTheText()
{
    StorageServiceFixture f;
    SheetWindow w;
    runDetached(StorageEntriesSheet::show(w.home, StorageArtifact(), {}, *f.storage, {}));
    auto *sheet = w.wait<StorageEntriesSheet>();
    QVERIFY(sheet);
    // With no entries the sheet builds the text label and no list at all, so code that uses list()
    // has to expect null.
    QVERIFY(sheet->findChild<QLabel *>(u"storage-entries-empty"_s));
    QVERIFY(!sheet->list());
}

void TestStorageSheets::previewOfAReportedArtifactShowsOnlyTheHiddenText()
{
    StorageServiceFixture f;
    SheetWindow w;
    StorageArtifact artifact;
    artifact.kind = u"image"_s;
    // The last argument marks the artifact as reported. A download callback is passed on purpose:
    // the missing button below then results from that flag and not from a missing callback.
    runDetached(StoragePreviewSheet::show(
        w.home, artifact, *f.storage, [] {}, true));
    auto *sheet = w.wait<StoragePreviewSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QLabel *>(u"storage-preview-hidden"_s)->text(),
             u"This response has been hidden. Thank you for your report; it will be reviewed."_s);
    QVERIFY(!sheet->area());
    QVERIFY(!sheet->findChild<QPushButton *>(u"storage-preview-download"_s));
    QCOMPARE(f.service.requestCount(), 0);
}

void TestStorageSheets::previewImageFromContentWithoutUsableAddress()
{
    StorageServiceFixture f;
    f.service.route("GET", "/content/a1", FakeResponse::bytes(pngOf(40, 30), "image/png"));
    SheetWindow w;
    StorageArtifact artifact;
    artifact.id = u"a1"_s;
    artifact.kind = u"image"_s;
    artifact.title = u"Harbor"_s;
    // A relative address has no host to load from, so usablePreviewUrl() gives nothing and the
    // sheet has to fetch the content address instead.
    artifact.previewUrl = u"/relative/thumb.png"_s;
    artifact.contentUrl = f.service.url(u"/content/a1").toString();
    QCOMPARE(StoragePreviewSheet::usablePreviewUrl(artifact), std::nullopt);
    int downloads = 0;
    runDetached(StoragePreviewSheet::show(
        w.home, artifact, *f.storage, [&downloads] { ++downloads; }, false));
    auto *sheet = w.wait<StoragePreviewSheet>();
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->area()->currentWidget(), sheet->image());
    // The size 40 x 30 shows that the picture comes from the served bytes, and the request count
    // below that they were fetched just once.
    QCOMPARE(sheet->image()->image().size(), QSize(40, 30));
    QCOMPARE(f.service.requests("GET", "/content/a1").size(), 1);
    QTest::mouseClick(sheet->findChild<QPushButton *>(u"storage-preview-download"_s),
                      Qt::LeftButton);
    QCOMPARE(downloads, 1);
    w.shot(sheet, u"preview-sheet"_s);
}

void TestStorageSheets::hugeImageShowsTheUnavailablePanel()
{
    // A valid PNG header claiming 60000 x 60000 pixels: far beyond the allocation limit.
    QByteArray huge = pngOf(8, 8);
    // Width and height as two big-endian 32-bit numbers: 0xEA60 is 234 * 256 + 96 = 60000. At 4
    // bytes per pixel such an image would need 14.4 billion bytes.
    const char size[] = {0, 0, char(0xEA), 0x60, 0, 0, char(0xEA), 0x60};
    // The size fields start at offset 16, after the 8-byte signature, the 4-byte chunk length and
    // the 4-byte chunk type.
    huge.replace(16, 8, QByteArray(size, 8));
    // The checksum covers the type and the 13 data bytes, so 17 bytes from offset 12, and is
    // stored right behind them at 29. It has to match the new size, or the decoder could refuse
    // the file for a bad checksum instead of its dimensions.
    const quint32 crc = crc32(huge.mid(12, 17));
    const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    huge.replace(29, 4, QByteArray(crcBytes, 4));
    QVERIFY(StorageZoomView::decode(huge).isNull());
    // The counter-check: an ordinary image from the same helper decodes, so the null result above
    // is due to the claimed size.
    QVERIFY(!StorageZoomView::decode(pngOf(20, 20)).isNull());
}

void TestStorageSheets::videoPanelOpensOnlyWebPlayback_data()
{
    QTest::addColumn<QString>("playback");
    QTest::addColumn<bool>("button");
    // Only the web address gets a play button. A null string in the last row stands for an
    // artifact whose playbackUrl is never set.
    QTest::newRow("https") << u"https://cdn.example/v.mp4"_s << true;
    QTest::newRow("file") << u"file:///tmp/v.mp4"_s << false;
    QTest::newRow("custom") << u"vantle://play"_s << false;
    QTest::newRow("none") << QString() << false;
}

void TestStorageSheets::videoPanelOpensOnlyWebPlayback()
{
    QFETCH(QString, playback);
    QFETCH(bool, button);
    StorageServiceFixture f;
    SheetWindow w;
    StorageArtifact artifact;
    artifact.kind = u"video"_s;
    artifact.previewUrl = u"https://cdn.example/poster.png"_s;
    if (!playback.isNull())
        artifact.playbackUrl = playback;
    runDetached(StoragePreviewSheet::show(w.home, artifact, *f.storage, {}, false));
    auto *sheet = w.wait<StoragePreviewSheet>();
    QVERIFY(sheet);
    auto *play = sheet->findChild<QPushButton *>(u"storage-preview-play"_s);
    QCOMPARE(play != nullptr, button);
    if (play) {
        QList<QUrl> opened;
        // Replaces the real opener so that no browser starts. The lambda refers to the local list,
        // so the opener is reset right after the click, before that list goes out of scope.
        setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        QTest::mouseClick(play, Qt::LeftButton);
        setExternalLinkOpenerForTesting({});
        QCOMPARE(opened, QList<QUrl>{QUrl(playback)});
    }
    QCOMPARE(f.service.requestCount(), 0);
}

void TestStorageSheets::otherKindsAreUnavailableWithoutDownload()
{
    StorageServiceFixture f;
    SheetWindow w;
    StorageArtifact artifact;
    artifact.kind = u"audio"_s;
    // The empty callback means that no download can be offered, so here the button is not created
    // at all, unlike in the entries sheet, where it is only invisible.
    runDetached(StoragePreviewSheet::show(w.home, artifact, *f.storage, {}, false));
    auto *sheet = w.wait<StoragePreviewSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->area()->currentWidget()->objectName(), u"storage-preview-unavailable"_s);
    QVERIFY(!sheet->findChild<QPushButton *>(u"storage-preview-download"_s));
}

void TestStorageSheets::zoomStaysWithinItsLimits()
{
    StorageZoomView view;
    // Forty steps of 1.5 multiply to about 11 million and forty of 0.5 to about 1e-12, so both
    // loops run far into the limits. The scale must then equal the limit exactly.
    for (int i = 0; i < 40; ++i)
        view.zoomBy(1.5);
    QCOMPARE(view.scale(), StorageZoomView::kMaxScale);
    for (int i = 0; i < 40; ++i)
        view.zoomBy(0.5);
    QCOMPARE(view.scale(), StorageZoomView::kMinScale);
}

QTEST_MAIN(TestStorageSheets)
#include "tst_storage_sheets.moc"
