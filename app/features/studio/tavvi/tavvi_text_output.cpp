/*
 * Stacks the widgets of a generated text and, below them, a row with a report button and the
 * caller's actions. Whether the text is hidden is asked of the state once, at construction: a
 * hidden text gives way to a notice and loses its report button, but the actions stay.
 */
#include "features/studio/tavvi/tavvi_text_output.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Whether some value of item is a text with more than white space.
bool hasText(const Json &item)
{
    // Only the direct values of an object count, not nested ones: {"a": " ", "b": 3} has no text.
    if (!item.is_object())
        return false;
    for (const Json &value : item) {
        if (value.is_string() &&
            !tavviTrimmed(QString::fromStdString(value.get<std::string>())).isEmpty())
            return true;
    }
    return false;
}

} // namespace

TavviTextOutput::TavviTextOutput(TavviWorkspacePageState &state,
                                 const QString &kind,
                                 const Json &item,
                                 const QList<QWidget *> &children,
                                 const QString &reportKey,
                                 Options options,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(VantleToken::kPaddingS);
    m_hidden = state.textHidden(kind, item, options.sourceJobId);
    if (m_hidden) {
        column->addWidget(plainText(TavviStrings::of(this).textReported(), this));
        // The children belong to this widget from the call on. Hidden ones are deleted at once, so
        // the caller must not use its pointers to them afterwards.
        qDeleteAll(children);
    } else {
        for (QWidget *child : children)
            column->addWidget(child);
    }
    const bool reportDue = options.report && !m_hidden && hasText(item);
    // Without a report button or actions no row is added, which saves the spacing above it.
    if (!reportDue && options.actions.isEmpty())
        return;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    const QSize least(VantleToken::kControlHeight, VantleToken::kControlHeight);
    if (reportDue) {
        TavviWorkspacePageState *owner = &state;
        const std::optional<QString> source = options.sourceJobId;
        const std::function<Json()> current = options.currentItem;
        // currentItem is called when the target is asked for, so a text edited since then is
        // reported as it now reads; without it the copy of item from construction is used. The
        // state is held by pointer and must outlive the button.
        m_report = new ContentReportButton(
            [owner, kind, item, source, current] {
                return owner->textTarget(kind, current ? current() : item, source);
            },
            {},
            this);
        m_report->setObjectName(reportKey);
        m_report->setMinimumSize(least);
        row->addWidget(m_report);
    }
    for (QWidget *action : std::as_const(options.actions)) {
        action->setMinimumSize(least);
        row->addWidget(action);
    }
    column->addLayout(row);
}

QLabel *TavviTextOutput::plainText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps text that looks like markup from being rendered as rich text, which QLabel would
    // otherwise detect by itself.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
