/*
 * Edits a whole project as one text and hands the changed document back to whoever opened the
 * page. The static open() pushes the page and waits for the navigator. The page writes its result
 * into a shared slot, which open() reads once the wait ends. Applying parses the editor's text and
 * merges it into the document the page was built with; success fills the slot and pops the page,
 * while a failure text stays on the page under the editor.
 */
#include "features/studio/tavvi/tavvi_book_page.h"

#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/navigation/app_navigator.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 20;

} // namespace

TavviBookPage::TavviBookPage(Json document, CanAuthor canAuthor, QWidget *parent)
    : PageScaffold(new PageAppBar, new QScrollArea, parent)
    , m_document(std::move(document))
    , m_canAuthor(std::move(canAuthor))
    , m_outcome(std::make_shared<std::optional<Json>>())
{
    setObjectName(u"tavvi-book-page"_s);
    m_export = new QToolButton;
    m_export->setObjectName(u"tavvi-book-export"_s);
    m_export->setAutoRaise(true);
    appBar()->addAction(m_export);
    // The export takes the editor's text as it is at the click, so edits not yet applied are in
    // the file. The save dialog is also read at the click, which lets setSaveDialog() work after
    // construction.
    connect(m_export, &QToolButton::clicked, this, [this] {
        runDetached(shareTavviText(this, m_editor->toPlainText(), u"script.txt"_s, m_saveDialog),
                    u"tavvi book export"_s);
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    m_note = tavviPlainLabel(u"tavvi-book-note"_s);
    m_label = tavviPlainLabel();
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"tavvi-book-editor"_s);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setPlainText(tavviBookText(m_document));
    // The editor has no scroll bar of its own and has to be as tall as its text; the surrounding
    // scroll area does the scrolling. Without this connection, lines added by typing or wrapping
    // would be cut off.
    connect(m_editor->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged,
            this,
            [this] { fitEditor(); });
    m_error = tavviPlainLabel(u"tavvi-book-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_error->hide();
    column->addWidget(m_note);
    column->addWidget(m_label);
    column->addWidget(m_editor);
    column->addWidget(m_error);
    column->addStretch(1);
    // The cast holds because the constructor hands a QScrollArea to the scaffold as its body.
    tavviScrollContent(static_cast<QScrollArea *>(body()), content);

    auto *bottom = new QWidget;
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(24, 12, 24, 16);
    m_apply = new QPushButton;
    m_apply->setObjectName(u"tavvi-book-apply"_s);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    row->addWidget(m_apply, 1);
    setBottomBar(bottom);
    refresh();
}

// The editor and its text go with the page.
TavviBookPage::~TavviBookPage() = default;

QCoro::Task<std::optional<Json>>
TavviBookPage::open(QWidget *context, Json document, CanAuthor canAuthor, Wrap wrap)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // Without a navigator the result is the same as leaving without applying, and no page is
    // built.
    if (!navigator)
        co_return std::nullopt;
    auto *page = new TavviBookPage(std::move(document), std::move(canAuthor));
    // A second owner of the slot is taken before the push, because the page may already be
    // destroyed when the wait ends. Reading the slot through the page at that point would not be
    // safe to rely on.
    const std::shared_ptr<std::optional<Json>> outcome = page->m_outcome;
    QWidget *shown = wrap ? wrap(page) : page;
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(AppRoute::page(shown));
    co_await std::move(pushed);
    // The slot is still empty unless apply() filled it, so closing the page in another way gives
    // none.
    co_return std::move(*outcome);
}

QString TavviBookPage::errorText() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so the
    // text is also reported while the page is not shown.
    return m_error->isHidden() ? QString() : m_error->text();
}

void TavviBookPage::refresh()
{
    // The scopes may call before the controls exist.
    if (!m_apply)
        return;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    appBar()->setTitle(texts.bookTitle());
    m_export->setToolTip(texts.bookExport());
    m_export->setAccessibleName(texts.bookExport());
    m_export->setIcon(LucideGlyphs::icon(
        LucideGlyphs::kShare, kIconSize, theme.scheme.onSurface, devicePixelRatioF()));
    m_note->setText(texts.bookNote());
    m_note->setFont(theme.textTheme.bodySmall.font());
    m_label->setText(texts.tavviScript());
    m_label->setFont(theme.textTheme.labelLarge.font());
    m_editor->setAccessibleName(texts.tavviScript());
    m_apply->setText(tavviButtonText(texts.bookApply()));
    // A new font changes the line spacing without necessarily changing the number of lines, so the
    // height is worked out again here.
    fitEditor();
}

void TavviBookPage::fitEditor()
{
    // A plain text layout measures its height in lines.
    const qreal lines = m_editor->document()->documentLayout()->documentSize().height();
    // The height never falls below kMinLines: 5 lines of text still give room for 16, and 40 lines
    // give 40.
    const int shown = std::max(kMinLines, int(std::ceil(lines)));
    const QMargins margins = m_editor->contentsMargins();
    const int height = shown * m_editor->fontMetrics().lineSpacing() +
                       int(2 * m_editor->document()->documentMargin()) + margins.top() +
                       margins.bottom();
    m_editor->setFixedHeight(height);
}

void TavviBookPage::apply()
{
    // The right to author is asked again at each click, since it can change while the page is
    // open. A missing callback counts as a refusal.
    if (!m_canAuthor || !m_canAuthor())
        return;
    QString failure;
    try {
        // Parsing and merging both work from m_document, which stays unchanged, so a failed
        // attempt can be corrected and applied again. The slot is assigned only after both calls
        // have returned; if either throws, it keeps its earlier value.
        const Json entries =
            tavviParseBook(m_editor->toPlainText(), tavviCurrentEpisode(m_document), true);
        *m_outcome = tavviApplyBook(m_document, entries, true);
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        // Not one of ours: the general message, never the library's own text.
        failure = TavviStrings::of(this).tavviError(error);
    }
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_error->show();
        return;
    }
    // The pop ends the wait in open(), so the slot has to be filled before this point.
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}
