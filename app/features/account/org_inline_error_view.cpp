/*
 * Shows a failure as a filled strip with a "!" mark, the message and a small retry button.
 * paintEvent() draws the background from the current theme, while refresh() sets the matching text
 * colour and the retry wording.
 */
#include "features/account/org_inline_error_view.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

OrgInlineErrorView::OrgInlineErrorView(std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"org-inline-error"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(VantleToken::kPaddingM,
                            VantleToken::kPaddingS,
                            VantleToken::kPaddingS,
                            VantleToken::kPaddingS);
    row->setSpacing(VantleToken::kPaddingS);
    m_mark = new QLabel(u"!"_s);
    m_message = new QLabel;
    m_message->setObjectName(u"org-inline-error-message"_s);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = new QToolButton;
    m_retry->setObjectName(u"org-inline-error-retry"_s);
    // The glyph carries no words, so refresh() adds a tooltip and an accessible name.
    m_retry->setText(u"↻"_s);
    m_retry->setMinimumSize(VantleToken::kControlHeight - 8, VantleToken::kControlHeight - 8);
    row->addWidget(m_mark);
    // The message takes the spare width, which keeps the button at the far end of the row.
    row->addWidget(m_message, 1);
    row->addWidget(m_retry);
    connect(m_retry, &QToolButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    // Comes last because it touches all three child widgets.
    refresh();
}

void OrgInlineErrorView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString OrgInlineErrorView::message() const
{
    return m_message->text();
}

void OrgInlineErrorView::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A theme may leave errorContainer unset, and the plain error colour then fills the strip.
    painter.setBrush(theme.scheme.errorContainer.isValid() ? theme.scheme.errorContainer
                                                           : theme.scheme.error);
    const qreal radius = theme.components.card.radius;
    // With no outline to keep inside, the full rectangle is used without an inset.
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void OrgInlineErrorView::refresh()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QString retry = strings(this).retryLabel();
    m_retry->setToolTip(retry);
    m_retry->setAccessibleName(retry);
    // Starts from the label's own palette so that only the text colour changes.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onErrorContainer);
    m_message->setPalette(palette);
    m_mark->setPalette(palette);
    QFont bold = m_mark->font();
    bold.setBold(true);
    m_mark->setFont(bold);
}
