/*
 * Asks whether one command may run and returns the answer as an awaitable bool. ask() creates the
 * dialog, shows it and suspends until its route closes; the buttons and the request's cancel token
 * all go through answer(), which pops the route with the result. The request's own strings are set
 * once in the constructor, while refreshTexts() and applyTheme() can run again whenever the
 * language or theme changes.
 */
#include "features/dev_agent/view/development_command_approval_dialog.h"

#include "core/cancel_token.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The label has no parent yet; adding it to the column layout gives it one.
QLabel *label(const QString &name, const QString &text = {}, bool selectable = false)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    // A QLabel otherwise guesses the format from its content, so a command or reason containing
    // markup would not appear as written.
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

DevelopmentCommandApprovalDialog::DevelopmentCommandApprovalDialog(
    const AiDevelopmentPageState::ApprovalRequest &request, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"development-approval"_s);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    m_title = label(u"development-approval-title"_s);
    column->addWidget(m_title);
    m_body = label(u"development-approval-body"_s);
    column->addWidget(m_body);
    // A reason that is missing or only white space gives an empty string, and its label is hidden
    // so that it leaves no gap in the column.
    const QString reason = request.reason.value_or(QString()).trimmed();
    m_reason = label(u"development-approval-reason"_s, reason);
    m_reason->setVisible(!reason.isEmpty());
    column->addWidget(m_reason);
    m_directory =
        label(u"development-approval-directory"_s, request.directory.value_or(QString()), true);
    m_directory->setVisible(request.directory.has_value());
    column->addWidget(m_directory);
    m_command = label(u"development-approval-command"_s, request.command, true);
    m_command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(m_command);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_decline = new QPushButton;
    m_decline->setObjectName(u"development-approval-decline"_s);
    connect(m_decline, &QPushButton::clicked, this, [this] { answer(false); });
    actions->addWidget(m_decline);
    m_allow = new QPushButton;
    m_allow->setObjectName(u"development-approval-allow"_s);
    connect(m_allow, &QPushButton::clicked, this, [this] { answer(true); });
    actions->addWidget(m_allow);
    column->addLayout(actions);
    refreshTexts();
    applyTheme();
}

void DevelopmentCommandApprovalDialog::refreshTexts()
{
    const DevAgentTexts texts = DevAgentTexts::of(this);
    m_title->setText(texts.approvalTitle());
    m_body->setText(texts.approvalBody());
    m_decline->setText(texts.approvalDecline());
    m_allow->setText(texts.approvalAllowOnce());
    setAccessibleName(texts.approvalTitle());
}

void DevelopmentCommandApprovalDialog::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.headlineSmall.font());
    m_body->setFont(theme.textTheme.bodyMedium.font());
    m_reason->setFont(theme.textTheme.bodyMedium.font());
    m_directory->setFont(theme.textTheme.bodySmall.font());
    // The monospace face at the size of the small body text.
    const QFont small = theme.textTheme.bodySmall.font();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A QFont reports -1 for the size unit it does not use, so only the unit the theme font really
    // has is copied.
    if (small.pixelSize() > 0)
        mono.setPixelSize(small.pixelSize());
    else if (small.pointSizeF() > 0)
        mono.setPointSizeF(small.pointSizeF());
    m_command->setFont(mono);
}

// Does nothing unless this dialog is the current route. A cancel that arrives after a button was
// pressed therefore does not pop another route.
void DevelopmentCommandApprovalDialog::answer(bool allowed)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (navigator && navigator->isCurrent(this))
        navigator->pop(QVariant(allowed));
}

QCoro::Task<bool>
DevelopmentCommandApprovalDialog::ask(QWidget *page,
                                      AiDevelopmentPageState::ApprovalRequest request)
{
    // A request that has already ended is declined here, because its cancelled signal will not
    // come again for a connection made below.
    if (!page || (request.end && request.end->isCancelled()))
        co_return false;
    const QPointer<DevelopmentCommandApprovalDialog> dialog =
        new DevelopmentCommandApprovalDialog(request, page);
    // The turn ended first: the question goes, which counts as declining.
    if (request.end) {
        // The dialog is the connection's context object, so the connection ends with it. The
        // coroutine keeps its own copy of the request, and with it the token, while it waits.
        QObject::connect(request.end.get(), &CancelToken::cancelled, dialog.data(), [dialog] {
            if (dialog)
                dialog->answer(false);
        });
    }
    AppDialogOptions options;
    options.barrierDismissible = false;
    options.useRootNavigator = false;
    QCoro::Task<std::optional<bool>> shown =
        showAppDialog<bool>(page, dialog.data(), std::move(options));
    const std::optional<bool> allowed = co_await std::move(shown);
    // Closing without a value counts as declining, so only an explicit true lets the command run.
    co_return allowed.value_or(false);
}

AiDevelopmentPageState::AskApproval DevelopmentCommandApprovalDialog::askerFor(QWidget *page)
{
    // The page is held by a guarded pointer: once it is destroyed, ask() receives null and
    // declines.
    return [guarded = QPointer<QWidget>(page)](AiDevelopmentPageState::ApprovalRequest request) {
        return ask(guarded.data(), std::move(request));
    };
}
