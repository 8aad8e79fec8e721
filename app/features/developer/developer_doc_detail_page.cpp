/*
 * Loads one documentation page by locale and slug and shows it with breadcrumb, contents list,
 * body and links to its neighbours. The constructor connects the load state to refresh and starts
 * reload; refresh sets the title and the browser button, then passes on to the load view, which
 * holds buildContent and reload as callbacks. Links in the body go through openMarkdownLink: those
 * that give a documentation slug join the previous and next buttons in openRelatedDoc, which
 * pushes a new page of this same type, and other valid links go to the external opener.
 */
#include "features/developer/developer_doc_detail_page.h"
#include "features/developer/developer_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_integration_guide.h"
#include "features/developer/developer_docs_load_state.h"
#include "features/developer/developer_docs_load_view.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/docs/developer_docs_links.h"
#include "platform/controls/markdown_view.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 20;
constexpr int kTocInset = 12;
constexpr int kTocDeepInset = 28;
constexpr int kContentMaxWidth = 880;
constexpr int kPagerTitleWidth = 260;
// Wide enough for the guide to put its models beside its examples.
constexpr int kGuideMaxWidth = 1240;

// A column of at most maxWidth, centred in rows.
QVBoxLayout *centredColumn(QVBoxLayout *rows, int maxWidth)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The large stretch gives the column nearly the whole row until it meets its maximum; then the
    // outer stretches share the rest evenly. A row 1002 wide with a maximum of 880 leaves 122, so
    // 61 on each side.
    row->addWidget(columnWidget, 1000);
    row->addStretch(1);
    rows->addLayout(row);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingL);
    return column;
}

QLabel *wrappedLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Markdown drawn at its full height: the page's list does the scrolling.
MarkdownView *bodyView(const QString &markdown)
{
    auto *view = new MarkdownView(0);
    view->setObjectName(u"developer-doc-body"_s);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected before the text is set, so the size of the first layout is caught too. Rounding up
    // keeps the last line whole: a height of 412.3 becomes 413. With a fixed height and no bar of
    // its own, the view would otherwise cut its text.
    QObject::connect(view->document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged,
                     view,
                     [view](const QSizeF &size) { view->setFixedHeight(qCeil(size.height())); });
    view->setMarkdownText(markdown);
    return view;
}

QString elidedTitle(const QString &title, const QFontMetrics &metrics, int width)
{
    // Two lines at most: the words that fit, then an ellipsis on the second.
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    qsizetype cut = title.size();
    while (cut > 0 && metrics.horizontalAdvance(title.left(cut)) > width)
        --cut;
    // Steps back to the last space at or before the cut. If 12 characters of "Create and manage
    // keys" fit, the space at index 10 wins: "Create and" on the first line, "manage keys" on the
    // second, elided if too wide. Without a space past the start, the word is split at the cut.
    const qsizetype space = title.lastIndexOf(u' ', cut);
    if (space > 0)
        cut = space;
    return title.left(cut).trimmed() + u'\n' +
           metrics.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, width);
}

} // namespace

DeveloperDocDetailPage::DeveloperDocDetailPage(Context context, Target target, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_target(std::move(target))
    , m_state(new DeveloperDocsLoadState(*m_context.docs, this))
{
    setObjectName(u"developer-doc-page"_s);
    m_view = new DeveloperDocsLoadView(
        *m_state,
        u"developer-doc"_s,
        u"developer-doc-scroll"_s,
        [this] { return buildContent(); },
        [this] { return reload(); });
    auto *bar = new PageAppBar;
    auto *openInBrowser = new QToolButton;
    openInBrowser->setObjectName(u"developer-doc-open-browser"_s);
    openInBrowser->setAutoRaise(true);
    openInBrowser->setIconSize(QSize(kIconSize, kIconSize));
    connect(openInBrowser, &QToolButton::clicked, this, [this] {
        // Nothing to report either way: the page stays as it is.
        openExternalLink(m_target.webUrl.toString());
    });
    bar->addAction(openInBrowser);
    m_scaffold = new PageScaffold(bar, m_view);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);

    // Connected before the load starts, so no change is missed: a QCoro task runs at once up to
    // its first wait. The closing refresh is still needed, as the title and the button's icon and
    // texts are not set anywhere else in the constructor.
    connect(m_state, &DeveloperDocsLoadState::changed, this, [this] { refresh(); });
    runDetached(reload(), u"[developer] doc load"_s);
    refresh();
}

DeveloperDocDetailPage::~DeveloperDocDetailPage() = default;

// An initial target takes its title from the texts, so it follows the language at each refresh;
// any other shows the title it was given, whatever the language.
QString DeveloperDocDetailPage::title() const
{
    if (!m_target.initial)
        return m_target.title;
    const DeveloperTexts texts = DeveloperTexts::of(this);
    return m_target.slug == u"api-key/integration-guide" ? texts.docsIntegrationGuideTitle()
                                                         : texts.docsPageTitle();
}

QScrollArea *DeveloperDocDetailPage::scrollArea() const
{
    return m_view->scrollArea();
}

QCoro::Task<> DeveloperDocDetailPage::reload()
{
    return m_state->reload(m_target.locale, m_target.slug);
}

void DeveloperDocDetailPage::refresh()
{
    const DeveloperTexts texts = DeveloperTexts::of(this);
    m_scaffold->appBar()->setTitle(title());
    // Looked up by name, since the constructor keeps no pointer to it. Icon and texts are set on
    // each refresh to match the current theme and language.
    if (auto *button = findChild<QToolButton *>(u"developer-doc-open-browser"_s)) {
        button->setToolTip(texts.docsOpenInBrowser());
        button->setAccessibleName(texts.docsOpenInBrowser());
        button->setIcon(DeveloperDocsViews::openExternalIcon(button, kIconSize));
    }
    // Reads the flag and clears it in one go, so a change of texts is reported to the view once
    // and later refreshes pass false until it is set again.
    m_view->refresh(std::exchange(m_textsChanged, false), texts.docsPageTitle());
}

// Call only when the state holds a response, as it is dereferenced right away. The widget returned
// has no parent, so the caller must place it. Handlers that outlive this call must copy what they
// need from the response, as a later load may replace it.
QWidget *DeveloperDocDetailPage::buildContent()
{
    const DeveloperDocsResponse &response = *m_state->response();
    const DeveloperTexts texts = DeveloperTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *content = new QWidget;
    content->setObjectName(u"developer-doc-content"_s);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    rows->setSpacing(kPaddingL);
    QVBoxLayout *column = centredColumn(rows, kContentMaxWidth);

    QStringList crumbs{texts.docsBreadcrumbRoot()};
    if (!response.page.sectionLabel.isEmpty())
        crumbs.append(response.page.sectionLabel);
    crumbs.append(response.page.title);
    auto *breadcrumb = wrappedLabel(u"developer-doc-breadcrumb"_s, crumbs.join(u"  \u203a  "_s));
    breadcrumb->setFont(theme.textTheme.labelLarge.font());
    QPalette muted = breadcrumb->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    breadcrumb->setPalette(muted);
    column->addWidget(breadcrumb);

    if (response.page.localeFallback) {
        auto *banner = new OutlinedCard(u"developer-doc-locale-fallback"_s, kPaddingM, kPaddingS);
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(u"\u24d8"_s);
        icon->setFont(theme.textTheme.titleMedium.font());
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(
            wrappedLabel(u"developer-doc-locale-fallback-text"_s, texts.docsLocaleFallback()), 1);
        banner->layout()->addItem(row);
        column->addWidget(banner);
    }

    if (response.toc.size() > 1) {
        auto *toc = new OutlinedCard(u"developer-doc-toc"_s, kPaddingM, kPaddingXs);
        auto *heading = new QLabel(texts.docsOnThisPage());
        heading->setFont(theme.textTheme.titleSmall.font());
        toc->layout()->addWidget(heading);
        for (qsizetype i = 0; i < response.toc.size(); ++i) {
            const DeveloperDocTocItem &entry = response.toc.at(i);
            auto *row = new QPushButton(entry.text);
            row->setObjectName(u"developer-doc-toc-%1"_s.arg(i));
            row->setProperty("variant", u"text"_s);
            // Levels up to 2 share the small inset of 12; level 3 and deeper all get 28, so the
            // list shows two depths at most.
            const int inset = entry.level <= 2 ? kTocInset : kTocDeepInset;
            row->setStyleSheet(u"text-align: left; padding-left: %1px;"_s.arg(inset));
            connect(row, &QPushButton::clicked, this, [this] { scrollToHeading(); });
            toc->layout()->addWidget(row);
        }
        column->addWidget(toc);
    }

    MarkdownView *markdown = bodyView(response.page.body);
    markdown->setLinkHandler([this](const QUrl &link) { openMarkdownLink(link); });
    // Links only: the body is read, not selected.
    markdown->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    column->addWidget(markdown);

    // m_context.guide is dereferenced when the guide is made, so it must not be null for a page
    // with this section.
    if (response.specialSection == DeveloperDocsResponse::kIntegrationGuideSection) {
        // Kept across rebuilds of the page: the guide loads once, when first shown.
        if (!m_guide)
            m_guide = new DeveloperDocsIntegrationGuide(m_context.apiBase, *m_context.guide);
        // Adding the guide to the new column takes it out of the old content. The old content must
        // therefore still be there when this runs: if it were deleted first, it would take the
        // guide with it.
        centredColumn(rows, kGuideMaxWidth)->addWidget(m_guide);
    } else if (m_guide) {
        m_guide->deleteLater();
    }

    // A fresh column below, so the pager keeps the body's width of 880 even after the wider guide.
    column = centredColumn(rows, kContentMaxWidth);
    if (response.previous || response.next) {
        auto *pager = new QWidget;
        pager->setObjectName(u"developer-doc-pager"_s);
        auto *row = new QHBoxLayout(pager);
        row->setContentsMargins(0, kPaddingS, 0, 0);
        row->setSpacing(kPaddingM);
        // Used only while this function runs, so capturing theme by reference holds. A missing
        // neighbour leaves a stretch of the same weight, which keeps a lone next button on the
        // right half.
        const auto half = [this, row, &theme](const std::optional<DeveloperDocListItem> &item,
                                              const QString &name,
                                              const QString &label,
                                              bool forward) {
            if (!item) {
                row->addStretch(1);
                return;
            }
            auto *button = new QPushButton;
            button->setObjectName(name);
            button->setProperty("variant", u"outlined"_s);
            const QString arrow = forward ? u"\u2192"_s : u"\u2190"_s;
            const QString caption = forward ? label + u"  "_s + arrow : arrow + u"  "_s + label;
            const QFontMetrics metrics(theme.textTheme.bodyMedium.font());
            // Up to three lines: the caption and at most two of title. The full title goes into
            // the accessible name and the tooltip, since the shown one may be cut.
            button->setText(caption + u'\n' + elidedTitle(item->title, metrics, kPagerTitleWidth));
            button->setAccessibleName(label + u": "_s + item->title);
            button->setToolTip(item->title);
            button->setMinimumHeight(button->sizeHint().height() + kPaddingM);
            button->setStyleSheet(forward ? u"text-align: right;"_s : u"text-align: left;"_s);
            // Copies the item: the click can come after the response it was read from is gone.
            connect(button, &QPushButton::clicked, this, [this, target = *item] {
                openRelatedDoc(target);
            });
            row->addWidget(button, 1);
        };
        half(response.previous, u"developer-doc-previous"_s, texts.docsPrevious(), false);
        half(response.next, u"developer-doc-next"_s, texts.docsNext(), true);
        column->addWidget(pager);
    }
    rows->addStretch();
    return content;
}

void DeveloperDocDetailPage::openMarkdownLink(const QUrl &link)
{
    if (!link.isValid())
        return;
    const std::optional<QString> slug = DeveloperDocsLinks::slugFromHref(link);
    if (!slug) {
        // Only http and https with a host open; the page says nothing either way.
        openExternalLink(link.toString());
        return;
    }
    // The link gives only a slug, so the other fields are worked out from it. An empty slug still
    // counts as a documentation page and takes the general title.
    DeveloperDocListItem item;
    item.slugPath = *slug;
    item.href = DeveloperDocsLinks::hrefForSlug(*slug);
    item.title = slug->isEmpty() ? DeveloperTexts::of(this).docsPageTitle()
                                 : DeveloperDocsLinks::titleFromSlug(*slug);
    item.section = DeveloperDocsLinks::sectionFromSlug(*slug);
    openRelatedDoc(item);
}

// Without a navigator for this widget the click does nothing. The new page keeps this one's
// locale, gets a copy of the context and starts its own load in its constructor.
void DeveloperDocDetailPage::openRelatedDoc(const DeveloperDocListItem &item)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    Target target;
    target.title = item.title;
    target.locale = m_target.locale;
    target.slug = item.slugPath;
    target.webUrl = DeveloperDocsLinks::webUrl(m_context.apiBase, item.href);
    navigator->push(AppRoute::page(new DeveloperDocDetailPage(m_context, std::move(target)),
                                   u"developer-doc"_s));
}

void DeveloperDocDetailPage::scrollToHeading()
{
    QScrollBar *bar = m_view->scrollArea()->verticalScrollBar();
    // Two animations must not drive one bar at once. The new one starts from the bar's present
    // value, so the movement goes on without a jump.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (ReducedMotion::instance().isReduced()) {
        bar->setValue(0);
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(kScrollToTopMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
