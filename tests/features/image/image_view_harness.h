/*
 * Builds the widget tree that image widget tests run in. The constructor nests the string, theme,
 * reporting and cache scopes in that order, puts a navigator innermost and pushes the host widget
 * as its first route. The page state comes last, is given the strings and the host, and then the
 * window is shown. Tests add their own widgets under the host and drive them through the state.
 */
#pragma once

#include "image_state_fixture.h"

#include "core/images/image_cache_scope.h"
#include "core/reporting/content_report_scope.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

// A window with the string table, the theme, content reporting, the image cache and a
// navigator around a host page, over a loaded image page state.
struct ImageViewHarness : ImageStateFixture
{
    static QByteArray png(QSize size = {64, 48}, QColor color = Qt::darkCyan)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    }

    static QString dataUrl(const QByteArray &bytes)
    {
        // Base64 text is plain ASCII, so reading it as Latin-1 loses nothing.
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }

    explicit ImageViewHarness(const AppStrings &texts = AppStrings::english(),
                              VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        reportScope = new ContentReportScope(reports.get());
        theme->setChild(reportScope);
        cacheScope = new ImageCacheScope(cache.get());
        reportScope->setChild(cacheScope);
        navigator = new AppNavigator;
        cacheScope->setChild(navigator);
        host = new QWidget;
        navigator->push(AppRoute::page(host, QStringLiteral("host")));
        window.resize(900, 700);
        state = loadedState();
        state->setStrings(texts);
        state->setDialogContext(host);
        window.show();
        // One turn of the event loop delivers the events posted by showing the window before the
        // test body starts.
        QTest::qWait(0);
    }

    // An address on the fake service.
    QString url(const QString &path) const { return session.service.url(path).toString(); }

    void shoot(QWidget *widget, const QString &name) const
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/image"));
        widget->grab().save(QStringLiteral("/tmp/shots/image/%1.png").arg(name));
    }

    AppStringsScope window;
    ThemeScope *theme = nullptr;
    ContentReportScope *reportScope = nullptr;
    ImageCacheScope *cacheScope = nullptr;
    AppNavigator *navigator = nullptr;
    QWidget *host = nullptr;
    // Declared last, so it is destroyed first, while the window and the fixture base still exist.
    std::unique_ptr<ImageCreationPageState> state;
};
