/*
 * Builds one row of an activity list: a header button with a glyph and a line of text and, when
 * the presentation has detail text, a selectable label under it that the header opens and closes.
 * The constructor decides the row's shape once. The detail label is created only when there is
 * something to show, and isExpandable() simply tests for it. After that, the click handler drives
 * the row: it flips m_expanded, updates both widgets and emits expandedChanged with the row's
 * order, which tells a listener which row changed.
 */
#include "features/dev_agent/view/development_activity_row.h"

#include "core/theme/theme_scope.h"
#include "features/dev_agent/engine/development_activity.h"
#include "features/dev_agent/view/development_activity_presentation.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DevelopmentActivityRow::DevelopmentActivityRow(const DevelopmentActivity &activity,
                                               bool expanded,
                                               QWidget *parent)
    : QWidget(parent), m_order(activity.order)
{
    setObjectName(u"ai-development-activity-"_s + QString::number(activity.order));
    const VantleAppTheme &theme = ThemeScope::of(parent);
    const DevelopmentActivityPresentation shown =
        DevelopmentActivityPresentation::of(activity, DevelopmentWorkspaceTexts::of(parent));
    const QColor color = shown.failed ? theme.scheme.error : theme.scheme.onSurfaceVariant;
    const bool expandable = !shown.detail.isEmpty();
    // A request to start open is dropped without detail text, so isExpanded() stays false for a
    // plain row.
    m_expanded = expandable && expanded;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DevelopmentDisclosureButton(this);
    m_header->setObjectName(objectName() + u"-header"_s);
    m_header->setText(shown.line);
    m_header->setToolTip(activity.title);
    m_header->setGlyph(shown.glyph, DevelopmentDisclosureButton::GlyphPlace::before);
    m_header->setColor(color);
    m_header->setTextFont(theme.textTheme.bodyMedium.font());
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_header);
    if (!expandable) {
        // A dense plain row: nothing to open, nothing to press.
        m_header->setPlain(true);
        // Leaving here keeps m_detail null and the click unconnected, so a plain row never emits
        // expandedChanged.
        return;
    }
    // 40 - 8 gives an expandable header at least 32 pixels of height.
    m_header->setMinimumRowHeight(kMinimumTileHeight - 8);
    m_header->setExpandedState(m_expanded);

    m_detail = new QLabel(this);
    m_detail->setObjectName(objectName() + u"-detail"_s);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setText(shown.detail);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = shown.monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                 : theme.textTheme.bodySmall.font();
    if (shown.monospace) {
        // A QFont keeps its size in pixels or in points and reports -1 for the other, so the unit
        // in use is looked up before it is copied to the fixed-width font.
        const QFont small = theme.textTheme.bodySmall.font();
        if (small.pixelSize() > 0)
            font.setPixelSize(small.pixelSize());
        else if (small.pointSizeF() > 0)
            font.setPointSizeF(small.pointSizeF());
    }
    m_detail->setFont(font);
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, color);
    m_detail->setPalette(palette);
    // Indented under the line's text, past the icon.
    m_detail->setContentsMargins(
        DevelopmentDisclosureButton::kGlyphSize + DevelopmentDisclosureButton::kGap + 4, 0, 0, 8);
    m_detail->setVisible(m_expanded);
    column->addWidget(m_detail);

    connect(m_header, &QAbstractButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        m_header->setExpandedState(m_expanded);
        m_detail->setVisible(m_expanded);
        // Emitted last, when the header, the label and isExpanded() already agree on the new
        // state.
        Q_EMIT expandedChanged(m_order, m_expanded);
    });
}

bool DevelopmentActivityRow::isExpandable() const
{
    return m_detail != nullptr;
}
