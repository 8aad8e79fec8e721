/*
 * Shows or hides a body widget under a checkable tool button and keeps the open state in a
 * process-wide set of keys. The constructor reads that set before it connects the button; a later
 * toggle updates the set, then the arrow and body, and emits openChanged last.
 */
#include "features/studio/tavvi/tavvi_collapsible_section.h"

#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The open sections by key, while the application runs.
QSet<QString> &openSections()
{
    static QSet<QString> open;
    return open;
}

} // namespace

TavviCollapsibleSection::TavviCollapsibleSection(const QString &memoryKey, QWidget *parent)
    : QWidget(parent), m_memoryKey(memoryKey)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_toggle = new QToolButton(this);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    m_body = new QWidget(this);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    // Sections with the same key share the memory, but one already built does not follow another's
    // toggle.
    applyOpen(openSections().contains(m_memoryKey));
    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) {
        if (open)
            openSections().insert(m_memoryKey);
        else
            openSections().remove(m_memoryKey);
        applyOpen(open);
        Q_EMIT openChanged(open);
    });
}

bool TavviCollapsibleSection::isOpen() const
{
    return m_toggle->isChecked();
}

void TavviCollapsibleSection::setTitle(const QString &title)
{
    m_toggle->setText(tavviButtonText(title));
    m_toggle->setAccessibleName(title);
}

void TavviCollapsibleSection::applyOpen(bool open)
{
    // With signals blocked, setting the button here neither writes the set again nor emits
    // openChanged.
    m_toggle->blockSignals(true);
    m_toggle->setChecked(open);
    m_toggle->blockSignals(false);
    m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(open);
}
