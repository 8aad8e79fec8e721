/*
 * Shows a loading indicator and up to three lines of text below one another, for an error, a
 * notice and progress. The three labels are made once and then filled or hidden, while the
 * indicator is created when work begins and deleted when it ends. show() does nothing when the new
 * lines match the stored ones and the indicator already agrees with them.
 */
#include "features/dev_agent/view/development_workspace_footer.h"

#include "core/theme/theme_scope.h"
#include "features/dev_agent/view/workspace_loading_indicator.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *line(const QString &name, bool selectable, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden until show() has text for it, so an unused line takes no height.
    label->hide();
    return label;
}

} // namespace

DevelopmentWorkspaceFooter::DevelopmentWorkspaceFooter(AppClock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock)
{
    setObjectName(u"ai-development-footer"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    m_error = line(u"ai-development-error"_s, true, this);
    m_notice = line(u"ai-development-notice"_s, false, this);
    m_progress = line(u"ai-development-progress"_s, false, this);
    column->addWidget(m_error);
    column->addWidget(m_notice);
    column->addWidget(m_progress);
    // Styles the three labels, so it has to come after they are made.
    refreshStyle();
}

void DevelopmentWorkspaceFooter::show(const Lines &lines)
{
    if (lines == m_lines && (m_indicator != nullptr) == lines.working)
        return;
    m_lines = lines;
    if (lines.working && !m_indicator) {
        m_indicator = new WorkspaceLoadingIndicator(m_clock, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_indicator, 0, Qt::AlignLeft);
        // Shown now rather than with the layout's deferred show, so the list measures it.
        m_indicator->show();
    } else if (!lines.working && m_indicator) {
        // Its timer ends with it.
        delete m_indicator.data();
    }
    // An absent text hides its label, while a present but empty one still shows it.
    const auto fill = [](QLabel *label, const std::optional<QString> &text) {
        label->setText(text.value_or(QString()));
        label->setVisible(text.has_value());
    };
    fill(m_error, lines.error);
    fill(m_notice, lines.notice);
    fill(m_progress, lines.progress);
    updateGeometry();
}

// The labels wrap, so a narrower footer can be taller. Hidden labels add nothing to the height.
int DevelopmentWorkspaceFooter::heightForWidth(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalSizeHint().height();
}

void DevelopmentWorkspaceFooter::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Changes only the text colour in a copy of the label's palette, so its other colours stay.
    const auto paint = [&theme](QLabel *label, const QColor &color) {
        label->setFont(theme.textTheme.bodyMedium.font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    paint(m_error, theme.scheme.error);
    paint(m_notice, theme.scheme.onSurface);
    paint(m_progress, theme.scheme.onSurfaceVariant);
}
