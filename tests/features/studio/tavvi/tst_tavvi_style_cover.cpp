/*
 * Checks a style's cover in two forms, as a widget and as a menu icon, against a local service
 * that serves one good PNG and answers 404 for another path. The directory, the cache and the
 * service are rebuilt by init() and taken down by cleanup(). The widget is given only an address
 * and a parent, and sits below an ImageCacheScope that holds the cache; the icon call takes the
 * cache as an argument and is awaited. The last test puts both outcomes into option rows and saves
 * a picture for light and dark in English and Chinese.
 */
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_style_cover.h"
#include "features/studio/tavvi/tavvi_style_option.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/cached_network_image.h"

#include "core/images/test_images.h"
#include "support/fake_service.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Outside m_root, so the pictures outlast cleanup(); a later run writes over the same names.
const QString kShots = u"/tmp/shots/tavvi"_s;

// One option row as a select menu shows it: the cover, then the label.
QWidget *optionRow(const TavviStyleOption &option, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(12);
    // create() gives null for an empty address, so the option needs a coverUrl here; both styles
    // in screenshots() have one.
    layout->addWidget(TavviStyleCover::create(option.coverUrl, row));
    // The stretch of 1 hands the spare width to the label.
    layout->addWidget(new QLabel(option.label, row), 1);
    return row;
}

} // namespace

class TestTavviStyleCover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void noAddressNoCover();
    void loadedAndFailing_data();
    void loadedAndFailing();
    void menuIcon_data();
    void menuIcon();
    void screenshots();

private:
    // Optional so that init() can build them anew. Qt Test calls init() before each data row too,
    // so the "failing" row can't find a picture cached by the "loaded" row. The cache works inside
    // the root directory and is therefore declared after it.
    std::optional<QTemporaryDir> m_root;
    std::optional<ImageFileCache> m_cache;
    std::optional<FakeService> m_service;
};

void TestTavviStyleCover::init()
{
    m_root.emplace();
    QVERIFY(m_root->isValid());
    m_cache.emplace(m_root->filePath(u"images"_s));
    m_service.emplace();
    m_service->route("GET",
                     "/covers/ink.png",
                     FakeResponse::bytes(TestImages::pngBytes({216, 144}), "image/png"));
    // The failure is a real 404 answer, so the failing rows needn't wait for a connection to time
    // out.
    m_service->route(
        "GET", "/covers/gone.png", FakeResponse::error(404, u"not_found"_s, u"gone"_s));
}

void TestTavviStyleCover::cleanup()
{
    // Reverse order of init(): the cache goes before QTemporaryDir deletes the directory it was
    // given.
    m_service.reset();
    m_cache.reset();
    m_root.reset();
}

void TestTavviStyleCover::noAddressNoCover()
{
    QVERIFY(!TavviStyleCover::create(QString()));
}

void TestTavviStyleCover::loadedAndFailing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<CachedNetworkImage::State>("state");

    QTest::newRow("loaded") << u"/covers/ink.png"_s << CachedNetworkImage::State::loaded;
    QTest::newRow("failing") << u"/covers/gone.png"_s << CachedNetworkImage::State::failed;
}

void TestTavviStyleCover::loadedAndFailing()
{
    QFETCH(QString, path);
    QFETCH(CachedNetworkImage::State, state);

    ThemeScope theme;
    // The scope gets a plain pointer to the cache. That holds because theme ends with this
    // function, and cleanup() resets m_cache only afterwards.
    auto *images = new ImageCacheScope(&*m_cache);
    theme.setChild(images);
    auto *host = new QWidget;
    images->setChild(host);
    TavviStyleCover *cover = TavviStyleCover::create(m_service->url(path).toString(), host);
    QVERIFY(cover);
    theme.show();

    // Compared before waiting for the state, so the size may not depend on the picture having
    // arrived.
    QCOMPARE(cover->size(), QSize(TavviStyleCover::kWidth, TavviStyleCover::kHeight));
    QCOMPARE(cover->image()->fit(), CachedNetworkImage::Fit::cover);
    QVERIFY(cover->image()->excludesFromSemantics());
    // Retries while the event loop runs, which the network reply needs. The grab below must come
    // after it, or it could show the cover still loading.
    QTRY_COMPARE(cover->image()->state(), state);

    const QImage shot = cover->grab().toImage();
    // The corners are rounded away; the picture or the symbol's box fills the rest.
    QVERIFY(cover->mask().contains(QPoint(36, 24)));
    QVERIFY(!cover->mask().contains(QPoint(0, 0)));
    if (state == CachedNetworkImage::State::loaded) {
        // A label is present only for the symbol, so a loaded cover must show the picture's red in
        // the middle and have no QLabel child.
        QVERIFY(TestImages::isColour(shot.pixel(36, 24), Qt::red));
        QVERIFY(!cover->findChild<QLabel *>());
    } else {
        auto *symbol = cover->findChild<QLabel *>();
        QVERIFY(symbol);
        QVERIFY(!symbol->pixmap().isNull());
    }
}

void TestTavviStyleCover::menuIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("loaded") << u"/covers/ink.png"_s << true;
    QTest::newRow("failing: the symbol") << u"/covers/gone.png"_s << false;
}

void TestTavviStyleCover::menuIcon()
{
    QFETCH(QString, path);
    QFETCH(bool, loaded);
    TavviStyleOption option{u"ink"_s, u"Ink wash"_s, m_service->url(path).toString()};
    // Runs an event loop until the coroutine is done, so the test can stay an ordinary function.
    const QIcon cover = QCoro::waitFor(TavviStyleCover::icon(*m_cache, option.coverUrl, Qt::red));
    // Holds for both rows: a failed download still gives an icon, with the symbol in place of the
    // picture.
    QVERIFY(!cover.isNull());
    // Copies of a QIcon share their cache key, so equal keys show that the option carries this
    // very icon and not a redrawn one.
    QCOMPARE(option.selectOption(cover).leading.cacheKey(), cover.cacheKey());
    QVERIFY(option.selectOption().leading.isNull());

    // The size is in logical pixels and the ratio is 2, so a full cover comes back as twice kWidth
    // by twice kHeight. QIcon doesn't scale a pixmap up, so a smaller symbol stays narrower, which
    // is what the failing row looks for.
    const QImage shot =
        cover.pixmap(QSize(TavviStyleCover::kWidth, TavviStyleCover::kHeight), 2.0).toImage();
    if (loaded) {
        // The picture fills the box up to its rounded corners.
        QCOMPARE(shot.size(), QSize(2 * TavviStyleCover::kWidth, 2 * TavviStyleCover::kHeight));
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2).alpha(), 255);
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
    } else {
        QVERIFY(shot.width() < 2 * TavviStyleCover::kWidth);
    }
}

void TestTavviStyleCover::screenshots()
{
    QDir().mkpath(kShots);
    TavviSession session;
    // One address loads and the other fails, so a single shot shows the picture and the symbol
    // side by side.
    session.visualStyles =
        Json::array({{{"id", "ink"},
                      {"category", "Painting"},
                      {"en", "Ink wash"},
                      {"zh", "水墨"},
                      {"coverUrl", m_service->url(u"/covers/ink.png").toString().toStdString()}},
                     {{"id", "noir"},
                      {"category", "Film"},
                      {"en", "Noir"},
                      {"zh", "黑色电影"},
                      {"coverUrl", m_service->url(u"/covers/gone.png").toString().toStdString()}}});
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            const VantleAppTheme look =
                VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
            // The widget tree is built afresh for each look, while m_cache is shared by all four.
            ThemeScope theme(look);
            auto *strings =
                new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
            theme.setChild(strings);
            auto *images = new ImageCacheScope(&*m_cache);
            strings->setChild(images);
            auto *menu = new QWidget;
            // A plain child widget doesn't paint its own background; with this set it fills itself
            // with the palette's Window colour. QLabel draws its text in WindowText.
            menu->setAutoFillBackground(true);
            QPalette palette = menu->palette();
            palette.setColor(QPalette::Window, look.scheme.surfaceContainer);
            palette.setColor(QPalette::WindowText, look.scheme.onSurface);
            menu->setPalette(palette);
            images->setChild(menu);
            auto *column = new QVBoxLayout(menu);
            // TavviStrings::of() is handed only the widget, so the menu must already hang below
            // the AppStringsScope for the labels to come out in the chosen language.
            const QList<TavviStyleOption> options =
                tavviStyleOptions(session, TavviStrings::of(menu), u"ink"_s);
            for (const TavviStyleOption &option : options)
                column->addWidget(optionRow(option, menu));
            theme.resize(280, 140);
            theme.show();
            const QList<TavviStyleCover *> covers = menu->findChildren<TavviStyleCover *>();
            QCOMPARE(covers.size(), 2);
            // Either end state will do, because the second cover never loads; waiting for "loaded"
            // alone would time out.
            QTRY_VERIFY(std::ranges::all_of(covers, [](TavviStyleCover *cover) {
                return cover->image()->state() == CachedNetworkImage::State::loaded ||
                       cover->image()->state() == CachedNetworkImage::State::failed;
            }));
            // Dark with English gives /tmp/shots/tavvi/style_options_dark_en.png.
            const QString name = u"%1/style_options_%2_%3.png"_s.arg(
                kShots, dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(theme.grab().save(name));
        }
    }
}

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after it.
QTEST_MAIN(TestTavviStyleCover)
#include "tst_tavvi_style_cover.moc"
