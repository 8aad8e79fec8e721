/*
 * Builds the panel and keeps its row widgets in step with the content it is given. setContent
 * resizes the pool of rows, fills them and calls fitRows, which measures them at the panel's width
 * and bounds the scroll area; a resize measures them again. A row press goes through the stored
 * callback with the row's index. Scrolling to the highlight is put off to the event loop, and an
 * accessibility factory presents the rows' holder as a list.
 */
#include "features/dev_agent/view/development_suggestion_panel.h"

#include "core/theme/theme_scope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRadius = 12;

// The rows' holder is the list; its name is the panel's heading.
class AccessibleSuggestionList : public QAccessibleWidget
{
public:
    explicit AccessibleSuggestionList(QWidget *list) : QAccessibleWidget(list, QAccessible::List) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            // The holder sits inside the scroll area's viewport, so the panel is several parents
            // up and has to be searched for.
            for (QWidget *up = widget(); up; up = up->parentWidget()) {
                if (auto *panel = qobject_cast<DevelopmentSuggestionPanel *>(up))
                    return panel->heading();
            }
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessibleList(const QString &key, QObject *object)
{
    // The holder is a plain QWidget, so the class name alone would match far too much and the
    // object name singles it out. Null leaves the object to other factories.
    if (key == "QWidget"_L1 && object && object->isWidgetType() &&
        object->objectName() == "ai-development-suggestion-list"_L1)
        return new AccessibleSuggestionList(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // A static local is initialised once per process, so further panels do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleList);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

DevelopmentSuggestionPanel::DevelopmentSuggestionPanel(const QString &key, QWidget *parent)
    : QFrame(parent)
{
    installAccessibleFactory();
    setObjectName(key);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 4);
    column->setSpacing(2);

    m_heading = new QLabel(this);
    m_heading->setObjectName(u"ai-development-suggestion-heading"_s);
    m_heading->setContentsMargins(12, 0, 12, 2);
    column->addWidget(m_heading);
    m_status = new QLabel(this);
    m_status->setObjectName(u"ai-development-suggestion-status"_s);
    m_status->setContentsMargins(12, 6, 12, 6);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget;
    m_list->setObjectName(u"ai-development-suggestion-list"_s);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The stretch stays last because rows are inserted before it; it takes up spare height and
    // keeps the rows together at the top.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which switches the background fill of its widget on.
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // Comes last because it styles the labels and the list created above.
    refreshStyle();
}

void DevelopmentSuggestionPanel::setContent(const QString &heading,
                                            const QString &status,
                                            const QList<DevelopmentSuggestionRow::Content> &rows,
                                            int highlighted,
                                            Activate activate)
{
    m_activate = std::move(activate);
    m_heading->setText(heading);
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    // Rows are removed from the end, so those that remain keep the index their callback captured.
    while (m_rows.size() > rows.size())
        delete m_rows.takeLast();
    while (m_rows.size() < rows.size()) {
        auto *row = new DevelopmentSuggestionRow(m_list);
        const int index = int(m_rows.size());
        // The row captures its index but not the callback. Reading m_activate at the time of the
        // press lets a reused row reach the latest one.
        row->setOnActivated([this, index]() {
            // Runs a copy, because the callback may lead back into setContent, which replaces
            // m_activate.
            if (const Activate activate = m_activate)
                activate(index);
        });
        m_listLayout->insertWidget(index, row);
        m_rows.append(row);
    }
    for (qsizetype index = 0; index < rows.size(); ++index) {
        DevelopmentSuggestionRow *row = m_rows.at(index);
        row->setContent(rows.at(index));
        // An index outside the list, such as -1, leaves no row highlighted.
        row->setHighlighted(index == highlighted);
        row->show();
    }
    m_scroll->setVisible(!m_rows.isEmpty());
    fitRows();
}

void DevelopmentSuggestionPanel::fitRows()
{
    // The rows' width is worked out from the panel itself. A 300 pixel panel with no contents
    // margins of its own loses 4 on each side to the layout, which leaves 292.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int width = std::max(0, this->width() - margins.left() - margins.right());
    int total = 0;
    for (const DevelopmentSuggestionRow *row : std::as_const(m_rows))
        total += row->heightForWidth(width);
    // QScrollArea keeps the size hint of its first layout; the rows' own height wins here.
    m_scroll->setMaximumHeight(total);
    // The panel can be squeezed down to about one row before the rest scrolls. Without rows both
    // limits are 0.
    m_scroll->setMinimumHeight(std::min(total, DevelopmentSuggestionRow::kMinHeight));
    updateGeometry();
}

void DevelopmentSuggestionPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitRows();
}

QString DevelopmentSuggestionPanel::heading() const
{
    return m_heading->text();
}

QString DevelopmentSuggestionPanel::status() const
{
    // Asks whether the label itself was hidden, not whether it is on screen, so the answer holds
    // while the whole panel is hidden.
    return m_status->isHidden() ? QString() : m_status->text();
}

void DevelopmentSuggestionPanel::scrollToHighlighted()
{
    // Several requests before the queued call runs end in a single scroll.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    // Queued: the rows are laid out for the new highlight by then.
    QMetaObject::invokeMethod(
        this, [this]() { centreHighlighted(); }, Qt::QueuedConnection);
}

void DevelopmentSuggestionPanel::centreHighlighted()
{
    // Cleared before the early return below; otherwise a call that finds no highlighted row would
    // block later requests.
    m_scrollPending = false;
    const auto row = std::find_if(m_rows.begin(), m_rows.end(), [](DevelopmentSuggestionRow *r) {
        return r->isHighlighted();
    });
    if (row == m_rows.end())
        return;
    // Applies any pending layout now, so the row's position and height read below are current.
    m_list->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // For a row at 200 that is 40 high, the centre is 220; in a viewport of 100 the bar goes to
    // 220 - 50 = 170. Rows near either end are held to the bar's range.
    const int centre = (*row)->y() + (*row)->height() / 2;
    bar->setValue(std::clamp(centre - m_scroll->viewport()->height() / 2, 0, bar->maximum()));
}

void DevelopmentSuggestionPanel::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    // The rule is bound to the panel's object name so that the border and background do not spread
    // to its child widgets.
    setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }"_s
                      .arg(objectName(),
                           scheme.surfaceContainerLow.name(QColor::HexArgb),
                           scheme.outlineVariant.name(QColor::HexArgb))
                      .arg(kRadius));
    m_list->setStyleSheet(u"#ai-development-suggestion-list { background: transparent; }"_s);
    m_heading->setFont(theme.textTheme.labelLarge.font());
    QPalette heading = m_heading->palette();
    heading.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_heading->setPalette(heading);
    m_status->setFont(theme.textTheme.bodyMedium.font());
    QPalette status = m_status->palette();
    status.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_status->setPalette(status);
}
