/*
 * Lays out a billing page as an app bar over a column that holds the body, or a frame standing in
 * for it, below any widgets put above. Subclasses fill it through the protected methods, and a
 * resize reaches contentResized only in the content state.
 */
#include "features/billing/views/billing_area_page.h"

#include "core/theme/vantle_tokens.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

BillingAreaPage::BillingAreaPage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *host = new QWidget;
    m_layout = new QVBoxLayout(host);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_body = new StatePageBody;
    m_layout->addWidget(m_body, 1);
    m_scaffold = new PageScaffold(new PageAppBar, host, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);
}

BillingAreaPage::~BillingAreaPage() = default;

void BillingAreaPage::setTitle(const QString &title)
{
    m_scaffold->appBar()->setTitle(title);
}

void BillingAreaPage::putAbove(QWidget *widget)
{
    // Index 0 means that a later widget lands above the earlier ones.
    m_layout->insertWidget(0, widget);
}

void BillingAreaPage::setBodyFrame(QWidget *frame)
{
    QWidget *old = m_frame;
    if (!frame && !old)
        return;
    m_frame = frame;
    // Without a frame, this moves the body out of the old frame and back into the column. It must
    // come before the old frame is deleted, which would take the body with it.
    m_layout->addWidget(frame ? frame : m_body, 1);
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

int BillingAreaPage::contentWidth() const
{
    const QScrollArea *scroll = m_body->scrollArea();
    if (!scroll)
        return 0;
    // A viewport narrower than its two paddings gives 0, not a negative width.
    return std::max(0, scroll->viewport()->width() - 2 * VantleToken::kPaddingXl);
}

void BillingAreaPage::contentResized(int)
{}

void BillingAreaPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_body->state() == State::content)
        contentResized(contentWidth());
}
