/*
 * Shows the current chat's proposal as a card and passes the user's decision to the page state.
 * Both the state's changed signal and toggleDiff lead to refresh, which reads the workspace and
 * its review, fills the card and ends in fitContent for the height. m_chat and m_review remember
 * what refresh last showed, and the handlers act on those. Whether the diff is open is stored in
 * the chat, so each chat keeps its own choice.
 */
#include "features/dev_agent/view/development_review_panel.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_diff_view.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The diff's part of the height budget; the rest is left for the tile, the buttons and the
// margins.
constexpr double kDiffShare = 0.65;

} // namespace

DevelopmentReviewPanel::DevelopmentReviewPanel(AiDevelopmentPageState *state, QWidget *parent)
    : QFrame(parent), m_state(state)
{
    setObjectName(u"ai-development-change-summary"_s);
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scrollArea);

    auto *content = new QWidget(m_scrollArea);
    content->setObjectName(u"ai-development-change-summary-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingM);
    column->setSpacing(kPaddingS);
    m_tile = new DevelopmentDisclosureButton(content);
    m_tile->setObjectName(u"ai-development-diff-toggle"_s);
    m_tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_tile, &QAbstractButton::clicked, this, [this] { toggleDiff(); });
    column->addWidget(m_tile);
    m_diff = new DevelopmentDiffView(content);
    m_diff->hide();
    // The chat's address serves only as a key here and is never followed.
    connect(m_diff->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (const std::shared_ptr<ProjectWorkspace> chat = m_chat.lock())
            m_scroll.insert(chat.get(), value);
    });
    column->addWidget(m_diff);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    m_apply = new QPushButton(content);
    m_apply->setObjectName(u"ai-development-apply"_s);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->confirmApply();
    });
    actions->addWidget(m_apply);
    m_discard = new QPushButton(content);
    m_discard->setObjectName(u"ai-development-discard"_s);
    m_discard->setProperty("variant", u"outlined"_s);
    // Discards exactly the review on the card, whereas applying names none and leaves the choice
    // to the state.
    connect(m_discard, &QPushButton::clicked, this, [this] {
        if (m_state && m_review)
            m_state->discardReview(m_review);
    });
    actions->addWidget(m_discard);
    actions->addStretch(1);
    column->addLayout(actions);
    m_scrollArea->setWidget(content);

    if (m_state)
        connect(m_state, &AiDevelopmentPageState::changed, this, [this] { refresh(); });
    // The theme sets the minimum heights first, so that refresh measures the card with them. No
    // review is held yet, so applyTheme skips its own fitting.
    applyTheme();
    refresh();
}

QString DevelopmentReviewPanel::title(const DevelopmentReview &review, const QWidget *context)
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(context);
    qint64 added = 0;
    qint64 removed = 0;
    // Files without line counts add 0. Changes of +40 −5, +2 −2 and one without counts read as 3
    // files, +42 −7.
    for (const DevelopmentFileChange &change : review.changes()) {
        added += change.added.value_or(0);
        removed += change.removed.value_or(0);
    }
    const QString count = QString::number(review.changes().size());
    // Only exactly one file takes the singular text; zero takes the plural.
    const QString files =
        review.changes().size() == 1 ? texts.changedFile(count) : texts.changedFiles(count);
    return files + u"  +"_s + QString::number(added) + u"  \u2212"_s + QString::number(removed);
}

void DevelopmentReviewPanel::setMaximumPanelHeight(int height)
{
    if (m_maximumHeight == height)
        return;
    m_maximumHeight = height;
    // A budget of 400 gives the diff 260. qMax keeps a negative budget from becoming a negative
    // height, which Qt does not accept.
    m_diff->setFixedHeight(qMax(0, int(height * kDiffShare)));
    if (m_review)
        fitContent();
}

void DevelopmentReviewPanel::toggleDiff()
{
    const std::shared_ptr<ProjectWorkspace> chat = m_chat.lock();
    if (!chat || !m_state)
        return;
    // The flag belongs to the chat and changing it here emits no signal from the state, so refresh
    // is called directly.
    chat->diffExpanded = !chat->diffExpanded;
    refresh();
}

void DevelopmentReviewPanel::refresh()
{
    if (!m_state)
        return;
    const std::shared_ptr<ProjectWorkspace> chat = m_state->workspace();
    const std::shared_ptr<DevelopmentReview> review = chat ? chat->review : nullptr;
    setVisible(review != nullptr);
    // The signal goes out only when the card appears or disappears, not on each refresh. m_shown
    // is updated first, so a slot that calls refresh again does not cause a second signal.
    if (m_shown != (review != nullptr)) {
        m_shown = review != nullptr;
        Q_EMIT shownChanged(m_shown);
    }
    m_chat = chat;
    m_review = review;
    if (!review) {
        // Makes the diff view let go of the old review as well.
        m_diff->setReview(nullptr);
        return;
    }
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_tile->setText(title(*review, this));
    m_tile->setExpandedState(chat->diffExpanded);
    m_tile->setGlyph(chat->diffExpanded ? DevelopmentWorkspaceGlyphs::Glyph::chevronDown
                                        : DevelopmentWorkspaceGlyphs::Glyph::chevronRight,
                     DevelopmentDisclosureButton::GlyphPlace::before);
    m_diff->setVisible(chat->diffExpanded);
    if (chat->diffExpanded) {
        // Must be asked before setReview, after which both would be the same. Refreshes with an
        // unchanged review leave the scroll bar where the reader has it.
        const bool fresh = m_diff->review() != review;
        m_diff->setReview(review);
        if (fresh)
            m_diff->verticalScrollBar()->setValue(m_scroll.value(chat.get(), 0));
    }
    m_apply->setText(texts.applyChanges());
    m_discard->setText(texts.discardProposal());
    // One answer serves both buttons, so they are enabled and disabled together.
    const bool enabled = m_state->canActOnReview(chat);
    m_apply->setEnabled(enabled);
    m_discard->setEnabled(enabled);
    fitContent();
}

void DevelopmentReviewPanel::fitContent()
{
    // As tall as its content, never past the budget: beyond it the content scrolls.
    QWidget *content = m_scrollArea->widget();
    // Texts and visibility may just have changed; without activating the layout, sizeHint could
    // still describe the old content.
    content->layout()->activate();
    // The 2 extra pixels match the card's 1px border at top and bottom. A hint of 418 wants 420; a
    // maximum of 400 cuts that to 400, while a maximum of 0 means no limit.
    const int wanted = content->sizeHint().height() + 2;
    setFixedHeight(m_maximumHeight > 0 ? qMin(wanted, m_maximumHeight) : wanted);
}

void DevelopmentReviewPanel::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    // The rules are tied to object names, and the scroll area and content are transparent so that
    // the card's background shows through.
    setStyleSheet(u"#ai-development-change-summary { background: %1; border: 1px solid %2; "
                  "border-radius: 12px; } #ai-development-change-summary-content, "
                  "#ai-development-change-summary QScrollArea { background: transparent; }"_s.arg(
                      scheme.surfaceContainerHigh.name(), scheme.outlineVariant.name()));
    m_tile->setColor(scheme.onSurface);
    m_tile->setTextFont(theme.textTheme.titleSmall.font());
    m_tile->setMinimumRowHeight(40);
    m_apply->setMinimumHeight(40);
    m_discard->setMinimumHeight(40);
    // The minimum heights and the font affect the content's size. Without a review the card is
    // hidden and refresh fits it later.
    if (m_review)
        fitContent();
}
