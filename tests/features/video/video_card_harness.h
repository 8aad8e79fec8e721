#pragma once

#include "video_generation_fixture.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

// The video page's cards in a window with the string table, the theme, content reporting and
// an image cache, over a state whose runs end against the fake service. Keyframe pictures are
// served by the fake itself under "/frames/", so they load.
struct VideoCardHarness
{
    explicit VideoCardHarness(const QString &role = QStringLiteral("owner"))
        : fixture(role), window(AppStrings::english())
    {
        FakeService &service = fixture.session.service;
        service.removeRoute("GET", "/api/media/generations/*");
        service.route("GET", "/api/media/generations/*", [this](const RecordedRequest &request) {
            const QString id = request.path.section(u'/', -1);
            return VideoGenerationFixture::job(
                "succeeded",
                Json::array(
                    {Json{{"url",
                           fixture.session.service
                               .url(QStringLiteral("/frames/") + id + QStringLiteral(".png"))
                               .toString()
                               .toStdString()},
                          {"storageKey", "frames/" + id.toStdString() + ".png"}}}));
        });
        service.route("GET", "/frames/*", [](const RecordedRequest &request) {
            return FakeResponse::bytes(framePicture(request.path.contains(u"kf-1")),
                                       QByteArrayLiteral("image/png"));
        });
        cache = std::make_unique<ImageFileCache>(cacheFolder.path());
        theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        reports = new ContentReportScope;
        theme->setChild(reports);
        images = new ImageCacheScope(cache.get());
        reports->setChild(images);
        host = new QWidget;
        column = new QVBoxLayout(host);
        images->setChild(host);
        state = fixture.readyState();
    }

    // A picture of a lamp's frame: warm for the opening one, cool for the end one.
    static QByteArray framePicture(bool opening)
    {
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(opening ? QColor(0xF59E0B) : QColor(0x1E3A8A));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xFEF3C7));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(320, 160), opening ? 60 : 90, opening ? 60 : 90);
        painter.fillRect(QRectF(300, 220, 40, 110), QColor(0x374151));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Runs the main road to its end: keyframes, the job, the gate and the merge.
    bool runToResult()
    {
        awaitTask(state->generate());
        return fixture.drive([this] { return !state->generating(); });
    }

    // Reporting follows the controller from now on; hidden holds the keys it reports hidden.
    void useReportedContent()
    {
        controller = std::make_unique<ReportedContentController>(
            *fixture.session.controller,
            fixture.session.config.apiBaseUrl,
            *fixture.session.preferences,
            [this]() -> QCoro::Task<QStringList> { co_return hidden; });
        reports->setController(controller.get());
        awaitTask(controller->refresh());
    }

    void hide(const QStringList &keys)
    {
        hidden = keys;
        awaitTask(controller->refresh());
    }

    void setLook(bool dark, bool chinese)
    {
        theme->setTheme(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        window.setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
        state->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
    }

    // Saves each of shots as folder/<name>_<light|dark>_<en|zh>.png in both themes and both
    // languages; false when one cannot be written.
    bool saveShots(const QList<std::pair<QString, QWidget *>> &shots)
    {
        const QString folder = QStringLiteral("/tmp/shots/video");
        QDir().mkpath(folder);
        for (const bool dark : {false, true}) {
            for (const bool chinese : {false, true}) {
                setLook(dark, chinese);
                QTest::qWait(50);
                const QString look =
                    QStringLiteral("_%1_%2.png")
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                             chinese ? QStringLiteral("zh") : QStringLiteral("en"));
                for (const auto &[name, widget] : shots) {
                    if (!widget->grab().save(folder + u'/' + name + look))
                        return false;
                }
            }
        }
        return true;
    }

    void show(int width = 720, int height = 640)
    {
        window.resize(width, height);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the cards' window was not exposed");
    }

    VideoGenerationFixture fixture;
    QTemporaryDir cacheFolder;
    std::unique_ptr<ImageFileCache> cache;
    // Before the window, so the cards go before the state they read.
    std::unique_ptr<VideoCreationPageState> state;
    std::unique_ptr<ReportedContentController> controller;
    QStringList hidden;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    ContentReportScope *reports = nullptr;
    ImageCacheScope *images = nullptr;
    QWidget *host = nullptr;
    QVBoxLayout *column = nullptr;
};
