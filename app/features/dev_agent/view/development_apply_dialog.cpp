/*
 * Asks whether changes should be applied to a named project and returns the answer as an awaitable
 * bool. ask() creates the widget, shows it through showAppDialog and suspends; either button calls
 * answer(), which pops the dialog's route with the value the coroutine resumes with. Texts and
 * fonts are set by refreshTexts() and applyTheme(), which run at construction and again from the
 * scope follower.
 */
#include "features/dev_agent/view/development_apply_dialog.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kButtonHeight = 48;

} // namespace

DevelopmentApplyDialog::DevelopmentApplyDialog(QString projectName, QWidget *parent)
    : QWidget(parent), m_projectName(std::move(projectName))
{
    setObjectName(u"development-apply"_s);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    // A long project name or a large text size scrolls instead of pushing the buttons out.
    auto *scroll = new QScrollArea(this);
    // The content takes the viewport's width, so the labels wrap and grow downwards; that is why
    // no horizontal scroll bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"development-apply-content"_s);
    auto *texts = new QVBoxLayout(content);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kPaddingM);
    m_title = new QLabel(content);
    m_title->setObjectName(u"development-apply-title"_s);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    texts->addWidget(m_title);
    m_body = new QLabel(content);
    m_body->setObjectName(u"development-apply-body"_s);
    m_body->setWordWrap(true);
    m_body->setTextFormat(Qt::PlainText);
    texts->addWidget(m_body);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns background filling on for the widget it receives.
    content->setAutoFillBackground(false);
    scroll->setStyleSheet(
        u"QScrollArea, #development-apply-content { background: transparent; }"_s);
    column->addWidget(scroll, 1);
    m_scroll = scroll;

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"development-apply-cancel"_s);
    m_cancel->setProperty("variant", u"text"_s);
    m_cancel->setMinimumHeight(kButtonHeight);
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    actions->addWidget(m_cancel);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(u"development-apply-confirm"_s);
    m_confirm->setMinimumHeight(kButtonHeight);
    connect(m_confirm, &QPushButton::clicked, this, [this] { answer(true); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    refreshTexts();
    applyTheme();
}

void DevelopmentApplyDialog::refreshTexts()
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_title->setText(texts.applyTitle());
    m_body->setText(texts.applyBody(m_projectName));
    m_cancel->setText(texts.applyCancel());
    m_confirm->setText(texts.applyChanges());
    setAccessibleName(texts.applyTitle());
    // New texts may wrap to another height, so the scroll area is measured again.
    applyTheme();
}

void DevelopmentApplyDialog::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.headlineSmall.font());
    m_body->setFont(theme.textTheme.bodyMedium.font());
    // As tall as the texts need, up to a share of the window; beyond it they scroll.
    const int wanted = m_scroll->widget()->sizeHint().height();
    // In a window 900 high the limit is 450: texts needing 300 get 300, texts needing 600 get 450
    // and scroll. In a window 200 high the limit stays at 120.
    const int limit = window() ? qMax(120, window()->height() / 2) : wanted;
    m_scroll->setMinimumHeight(qMin(wanted, limit));
    // After the style sheet's own minimum, which polishing applies.
    m_cancel->setMinimumHeight(kButtonHeight);
    m_confirm->setMinimumHeight(kButtonHeight);
}

// Pops only while this dialog is the current route, so a second click after the first answer does
// not close what lies beneath it.
void DevelopmentApplyDialog::answer(bool apply)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (navigator && navigator->isCurrent(this))
        navigator->pop(QVariant(apply));
}

// page is used only before the co_await, since it may be destroyed while the question is open.
QCoro::Task<bool> DevelopmentApplyDialog::ask(QWidget *page, QString projectName)
{
    if (!page)
        co_return false;
    // Parented to page at once, because the constructor already looks up texts and theme through
    // this widget.
    auto *dialog = new DevelopmentApplyDialog(std::move(projectName), page);
    AppDialogOptions options;
    options.useRootNavigator = false;
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(page, dialog, std::move(options));
    const std::optional<bool> confirmed = co_await std::move(shown);
    // No value means the dialog closed without an answer from a button, which counts as no.
    co_return confirmed.value_or(false);
}

AiDevelopmentPageState::ConfirmApply DevelopmentApplyDialog::confirmerFor(QWidget *page)
{
    // The guarded pointer turns null when the page is destroyed, so a later call reaches ask()
    // with null and answers false.
    return [guarded = QPointer<QWidget>(page)](QString projectName) {
        return ask(guarded.data(), std::move(projectName));
    };
}
