/*
 * Collapses a card when its content counts as reported. The flag kept here hides the content
 * widget and turns both size hints to zero, while a subclass can read it to skip painting. A
 * subclass fills the padded column and hands over a refresh callback, which sets the flag anew.
 */
#include "features/video/page/video_reportable_card.h"

#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VideoReportableCard::VideoReportableCard(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
}

void VideoReportableCard::setHiddenAsReported(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    m_content->setVisible(!hidden);
    // Both size hints depend on the flag, so the parent layout must be told to ask for them again.
    updateGeometry();
    update();
}

QHBoxLayout *VideoReportableCard::addHeader(QLabel *&icon, QLabel *&title)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    icon = new QLabel(m_content);
    title = new QLabel(m_content);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(icon);
    header->addWidget(title, 1);
    m_column->addLayout(header);
    return header;
}

void VideoReportableCard::followReports(std::function<void()> refresh)
{
    // Dropping the former connection first keeps repeated calls from running refresh more than
    // once per change.
    disconnect(m_reportsConnection);
    m_reportsConnection = ContentReportScope::onChanged(this, std::move(refresh));
}

QSize VideoReportableCard::sizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::sizeHint();
}

QSize VideoReportableCard::minimumSizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::minimumSizeHint();
}
