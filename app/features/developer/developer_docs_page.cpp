/*
 * Shows either a single document or the grouped list, decided once in the constructor by the
 * initial slug. In list mode followLanguage() starts a load, the load state's changed() leads to
 * refresh(), and the load view calls buildList() when it needs new content; a click on a tile ends
 * in openDoc(). The locale last asked for is shared by loading and opening, so a document opens in
 * the language requested for the list. In document mode the list's objects stay null, which the
 * private steps and reload() test for.
 */
#include "features/developer/developer_docs_page.h"
#include "features/developer/developer_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_load_state.h"
#include "features/developer/developer_docs_load_view.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/docs/developer_docs_links.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kTileIconSize = 24;
constexpr int kListMaxWidth = 720;

// One document as a card: its section's icon, the title with its section label below.
QPushButton *docTile(const DeveloperDocListItem &item, const VantleAppTheme &theme)
{
    auto *tile = new QPushButton;
    tile->setObjectName(u"developer-docs-tile-"_s + item.slugPath);
    tile->setProperty("variant", u"outlined"_s);
    // The label goes on a second line of the button's own text, and is left out with its line
    // break when empty.
    tile->setText(item.sectionLabel.isEmpty() ? item.title
                                              : item.title + u'\n' + item.sectionLabel);
    // Without a name of its own the button would be announced by its two-line text.
    tile->setAccessibleName(item.title);
    tile->setAccessibleDescription(item.sectionLabel);
    tile->setIcon(DeveloperDocsViews::sectionIcon(item.section, tile, kTileIconSize));
    tile->setIconSize(QSize(kTileIconSize, kTileIconSize));
    const int lines = item.sectionLabel.isEmpty() ? 1 : 2;
    // The larger of text and icon decides the minimum height. With a line spacing of 20, two lines
    // give 40, while one line gives 20 and is raised to the icon's 24.
    const int height = lines * QFontMetrics(theme.textTheme.labelLarge.font()).lineSpacing();
    // The theme's rule sets a button's height: this one holds two lines.
    tile->setStyleSheet(
        u"QPushButton { text-align: left; padding: %1px %2px; min-height: %3px; }"_s.arg(kPaddingM)
            .arg(kPaddingL)
            .arg(std::max(height, kTileIconSize)));
    return tile;
}

} // namespace

DeveloperDocsPage::DeveloperDocsPage(const AppConfig &config,
                                     DeveloperDocsService &docs,
                                     DeveloperDocsGuideService &guide,
                                     const QString &initialSlug,
                                     QWidget *parent)
    : QWidget(parent), m_context{config.apiBaseUrl, &docs, &guide}
{
    setObjectName(u"developer-docs-page"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!initialSlug.isEmpty()) {
        DeveloperDocDetailPage::Target target;
        target.locale = docsLocale(this);
        target.slug = initialSlug;
        target.webUrl = webUrl(u"/docs/"_s + initialSlug);
        target.initial = true;
        // Recorded for locale(); followLanguage() does nothing in this mode, so the value stays
        // what it was at construction.
        m_locale = target.locale;
        m_initialDocument = new DeveloperDocDetailPage(m_context, std::move(target));
        outer->addWidget(m_initialDocument);
        return;
    }
    m_state = new DeveloperDocsLoadState(docs, this);
    m_view = new DeveloperDocsLoadView(
        *m_state,
        u"developer-docs"_s,
        u"developer-docs-list"_s,
        [this] { return buildList(); },
        [this] { return reload(); });
    m_scaffold = new PageScaffold(new PageAppBar, m_view);
    outer->addWidget(m_scaffold);
    // Connected before followLanguage(), because the load emits changed() as soon as it starts.
    // The scaffold and the view must exist by then too, as refresh() uses both.
    connect(m_state, &DeveloperDocsLoadState::changed, this, [this] { refresh(); });
    // The locale is still empty here and so differs from both "zh" and "en": this call starts the
    // first load.
    followLanguage();
    refresh();
}

DeveloperDocsPage::~DeveloperDocsPage() = default;

QString DeveloperDocsPage::docsLocale(const QWidget *widget)
{
    return strings(widget).isChinese() ? u"zh"_s : u"en"_s;
}

QUrl DeveloperDocsPage::webUrl(const QString &path) const
{
    return DeveloperDocsLinks::webUrl(m_context.apiBase, path);
}

QCoro::Task<> DeveloperDocsPage::reload()
{
    // This function is not a coroutine itself but hands on the state's task. Without a list it
    // returns a task that has already ended; the lambda captures nothing, so its coroutine does
    // not depend on the temporary closure.
    if (!m_state)
        return []() -> QCoro::Task<> {
            co_return;
        }();
    if (m_locale.isEmpty())
        m_locale = docsLocale(this);
    // The empty slug asks for the first page, whose response also carries the sidebar that the
    // list is built from.
    return m_state->reload(m_locale, QString());
}

void DeveloperDocsPage::followLanguage()
{
    if (!m_state)
        return;
    const QString locale = docsLocale(this);
    // The scope follower also calls this when the language has not changed; without the test each
    // such call would load the list again.
    if (locale == m_locale)
        return;
    // The list shown stays until the new language's list arrives.
    m_locale = locale;
    runDetached(reload(), u"[developer] docs list"_s);
}

void DeveloperDocsPage::refresh()
{
    if (!m_state)
        return;
    const DeveloperTexts texts = DeveloperTexts::of(this);
    m_scaffold->appBar()->setTitle(texts.docsPageTitle());
    // The flag is read and cleared in one step, so a scope change forces one rebuild and later
    // signals rebuild only for a new revision. It is set before followLanguage() runs, so the
    // refresh caused by the start of that load may be the one that uses it up.
    m_view->refresh(std::exchange(m_textsChanged, false), texts.docsPageTitle());
}

QWidget *DeveloperDocsPage::buildList()
{
    // Needs an answer: the load view calls this only after it has found one in the state.
    const DeveloperDocsResponse &response = *m_state->response();
    const VantleAppTheme &theme = ThemeScope::of(this);
    QList<DeveloperDocsSection> groups;
    for (const DeveloperDocsSection &section : response.sidebar) {
        if (!section.items.isEmpty())
            groups.append(section);
    }
    // With no filled section in the sidebar, the response's flat list of pages becomes a single
    // group under the page's own section label.
    if (groups.isEmpty())
        groups.append(DeveloperDocsSection{response.page.sectionLabel, response.pages});
    auto *content = new QWidget;
    content->setObjectName(u"developer-docs-groups"_s);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(kListMaxWidth);
    centring->addWidget(columnWidget);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const DeveloperDocsSection &group = groups.at(g);
        if (!group.label.isEmpty()) {
            auto *label = new QLabel(group.label);
            // The number is the group's place among the groups kept, counting those without a
            // label: if the first has none, the first label is group-1.
            label->setObjectName(u"developer-docs-group-%1"_s.arg(g));
            label->setFont(theme.textTheme.titleSmall.font());
            label->setContentsMargins(0, g == 0 ? 0 : kPaddingL, 0, kPaddingXs);
            column->addWidget(label);
        }
        for (const DeveloperDocListItem &item : group.items) {
            QPushButton *tile = docTile(item, theme);
            // The item is captured by value, since the groups it comes from are local and gone
            // before a click.
            connect(tile, &QPushButton::clicked, this, [this, item] { openDoc(item); });
            column->addWidget(tile);
        }
    }
    // The scroll area stretches its content to the viewport; this takes up the spare height so
    // that a short list stays at the top.
    column->addStretch();
    return content;
}

void DeveloperDocsPage::openDoc(const DeveloperDocListItem &item)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    DeveloperDocDetailPage::Target target;
    target.title = item.title;
    target.locale = m_locale.isEmpty() ? docsLocale(this) : m_locale;
    target.slug = item.slugPath;
    target.webUrl = webUrl(item.href);
    navigator->push(AppRoute::page(new DeveloperDocDetailPage(m_context, std::move(target)),
                                   u"developer-doc"_s));
}
