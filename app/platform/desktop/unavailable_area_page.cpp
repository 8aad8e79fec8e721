/*
 * Builds a placeholder page and the area entries that lead to it. Both area builders store the
 * title function and give the page factory a copy. The factory makes a new page on each call, and
 * that page calls the function again whenever its texts are refreshed.
 */
#include "platform/desktop/unavailable_area_page.h"

#include "core/strings/app_strings_scope.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/platform_texts.h"

#include <QLabel>
#include <QVBoxLayout>

UnavailableAreaPage::UnavailableAreaPage(Title title, QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent), m_title(std::move(title))
{
    setObjectName(QStringLiteral("unavailable-area-page"));
    m_notice = new QLabel(body());
    m_notice->setObjectName(QStringLiteral("unavailable-area-notice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(m_notice);
    // The label must exist by now, because refreshTexts writes to it.
    refreshTexts();
}

void UnavailableAreaPage::refreshTexts()
{
    const AppStrings &texts = strings(this);
    // Calling an empty std::function throws, so a missing title function gives an empty title
    // instead.
    appBar()->setTitle(m_title ? m_title(texts) : QString());
    m_notice->setText(PlatformTexts(texts).areaNotAvailableYet());
}

AppArea::PageFactory unavailableAreaPage(AppArea::Title title)
{
    return [title = std::move(title)](const AppAreaContext &) -> QWidget * {
        // title is copied, not moved, so the factory can be called again.
        return new UnavailableAreaPage(title);
    };
}

AppArea unavailableSettingsArea(QString id,
                                AppArea::Title title,
                                SettingsDestination destination,
                                int order,
                                AppAreaRights rights)
{
    AppArea area;
    area.id = std::move(id);
    area.title = std::move(title);
    // Reads area.title, since the parameter itself was moved from just above.
    area.page = unavailableAreaPage(area.title);
    area.settings = AppArea::Settings{.destination = destination, .order = order, .rights = rights};
    return area;
}

AppArea unavailableRailArea(QString id,
                            AppArea::Title title,
                            DesktopRailDestination destination,
                            AppArea::Rail rail)
{
    AppArea area;
    area.id = std::move(id);
    area.title = std::move(title);
    area.page = unavailableAreaPage(area.title);
    area.railDestination = destination;
    area.rail = std::move(rail);
    return area;
}
