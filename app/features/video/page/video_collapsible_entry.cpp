/*
 * Builds a row that folds a content widget away under a checkable header button. The button's
 * checked state is the only record of being expanded: clicks and setExpanded both change it, and
 * its toggled signal shows or hides the content and redraws the chevron. Theme changes go through
 * refreshStyle, which also recolours the text panels found below this entry.
 */
#include "features/video/page/video_collapsible_entry.h"

#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/control_icons.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 20;
constexpr int kChevronSize = 18;
constexpr int kPanelPadding = 10;
constexpr int kPanelRadius = 8;
const QString kPanelName = QStringLiteral("video-creation-text-panel");

void stylePanel(QLabel *panel)
{
    const VantleAppTheme &theme = ThemeScope::of(panel);
    // The selector names the panel, so the rule reaches only labels that carry kPanelName.
    panel->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border-radius: %3px; }")
                             .arg(kPanelName, theme.colors.surfaceSunken.name())
                             .arg(kPanelRadius));
}

} // namespace

VideoCollapsibleEntry::VideoCollapsibleEntry(VideoCardGlyphs::Glyph glyph, QWidget *parent)
    : QWidget(parent), m_glyph(glyph)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_header = new QToolButton(this);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setIconSize(QSize(kIconSize, kIconSize));
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_chevron = new QLabel(this);
    m_chevron->setFixedSize(kChevronSize, kChevronSize);
    row->addWidget(m_header, 1);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_column->addLayout(row);

    connect(m_header, &QToolButton::toggled, this, [this](bool expanded) {
        // A row can be toggled before it has been given any content.
        if (m_content)
            m_content->setVisible(expanded);
        refreshStyle();
    });
    refreshStyle();
}

void VideoCollapsibleEntry::setTitle(const QString &title)
{
    m_title = title;
    refreshHeader();
}

void VideoCollapsibleEntry::setSummary(const QString &summary)
{
    m_summary = summary;
    refreshHeader();
}

void VideoCollapsibleEntry::setContent(QWidget *content)
{
    // Deleting the old widget also takes it out of the column. The new content must therefore be a
    // different widget from the one held.
    delete m_content;
    m_content = content;
    if (!m_content)
        return;
    m_content->setParent(this);
    m_column->addWidget(m_content);
    // Content set on a collapsed row starts hidden, and on an expanded row it shows at once.
    m_content->setVisible(isExpanded());
}

bool VideoCollapsibleEntry::isExpanded() const
{
    return m_header->isChecked();
}

void VideoCollapsibleEntry::setExpanded(bool expanded)
{
    // QToolButton emits toggled only on a real change, so setting the present state again does no
    // work.
    m_header->setChecked(expanded);
}

void VideoCollapsibleEntry::refreshHeader()
{
    // The summary becomes the button's second line. For assistive tools it is passed apart from
    // the title, as the description.
    m_header->setText(m_summary.isEmpty() ? m_title : m_title + u'\n' + m_summary);
    m_header->setAccessibleName(m_title);
    m_header->setAccessibleDescription(m_summary);
}

void VideoCollapsibleEntry::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // An expanded row is not a pressed button: its chevron tells the state.
    m_header->setStyleSheet(
        u"QToolButton { text-align: left; } QToolButton:checked { background: transparent; }"
        " QToolButton:checked:hover { background: %1; }"_s.arg(
            theme.colors.hoverOverlay.name(QColor::HexArgb)));
    m_header->setIcon(VideoCardGlyphs::icon(
        m_glyph, kIconSize, theme.colors.textMuted, theme.colors.textDisabled, this));
    // The pixmap is sized in device pixels and painted in logical ones: at a ratio of 2 it holds
    // 36 by 36 pixels for an 18 by 18 chevron.
    QPixmap chevron(QSize(kChevronSize, kChevronSize) * devicePixelRatioF());
    chevron.setDevicePixelRatio(devicePixelRatioF());
    chevron.fill(Qt::transparent);
    {
        // The inner block ends the painter before the finished pixmap is handed to the label.
        QPainter painter(&chevron);
        ControlIcons::paint(painter,
                            isExpanded() ? ControlIcons::Glyph::chevronUp
                                         : ControlIcons::Glyph::chevronDown,
                            QRectF(0, 0, kChevronSize, kChevronSize),
                            theme.colors.textMuted);
    }
    m_chevron->setPixmap(chevron);
    // The panels have no theme follower of their own. They are found by object name at any depth,
    // so renaming one would leave it with old colours.
    for (QLabel *panel : findChildren<QLabel *>(kPanelName))
        stylePanel(panel);
}

QLabel *VideoCollapsibleEntry::textPanel(const QString &text, QWidget *parent)
{
    auto *panel = new QLabel(parent);
    panel->setObjectName(kPanelName);
    panel->setText(text);
    // Plain text keeps markup characters in the text from being read as rich text.
    panel->setTextFormat(Qt::PlainText);
    panel->setWordWrap(true);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Fixed pitch, so the reports' indentation lines up.
    panel->setFont(
        sizedLike(QFontDatabase::systemFont(QFontDatabase::FixedFont), panel->font(), 0.85));
    panel->setMargin(kPanelPadding);
    stylePanel(panel);
    return panel;
}
