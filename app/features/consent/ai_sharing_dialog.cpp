/*
 * Builds a consent question whose body scrolls while the title and the two answer buttons stay in
 * place. The consent state is fixed at construction: it supplies the recipient names and the
 * details section. One refresh method writes the texts, title font and chevron, so it can run
 * again whenever the language, theme or expansion changes. An answer leaves through the navigator
 * as a boolean result, and the dialog itself stores nothing.
 */
#include "features/consent/ai_sharing_dialog.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/consent/ai_sharing_disclosure.h"
#include "features/consent/consent_texts.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The window height the dialog leaves free around its content before the content scrolls.
constexpr int kWindowMargin = 200;

} // namespace

AiSharingDialog::AiSharingDialog(Json state, QWidget *parent)
    : QWidget(parent), m_state(std::move(state))
{
    setObjectName(u"ai-sharing-dialog"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, kPaddingS, 0);
    column->setSpacing(kPaddingM);
    m_recipients = new QLabel;
    m_recipients->setObjectName(u"ai-sharing-recipients"_s);
    m_summary = new QLabel;
    m_summary->setObjectName(u"ai-sharing-summary"_s);
    for (QLabel *label : {m_recipients, m_summary}) {
        label->setWordWrap(true);
        column->addWidget(label);
    }
    m_toggle = new QToolButton;
    m_toggle->setObjectName(u"ai-sharing-details-toggle"_s);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setCheckable(true);
    m_toggle->setMinimumHeight(kControlHeight);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    m_details = new AiSharingDisclosure(m_state);
    // Hidden explicitly, so that showing the dialog does not show the section along with its other
    // children. The toggle starts unchecked, which matches.
    m_details->hide();
    column->addWidget(m_details);
    m_note = new QLabel;
    m_note->setObjectName(u"ai-sharing-note"_s);
    m_note->setWordWrap(true);
    m_note->setProperty("tone", u"muted"_s);
    column->addWidget(m_note);
    column->addStretch();
    // The button's checked state is the one record of whether the details are open. The signal
    // arrives after that state has changed, so the refresh it leads to already reads the new
    // value.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingL);
    m_title = new QLabel;
    m_title->setObjectName(u"ai-sharing-title"_s);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);
    m_scroll = new WindowFittedScrollArea(content, kWindowMargin, kControlHeight);
    outer->addWidget(m_scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch();
    m_notNow = new QPushButton;
    m_notNow->setObjectName(u"ai-sharing-not-now"_s);
    m_notNow->setProperty("variant", u"text"_s);
    m_allow = new QPushButton;
    m_allow->setObjectName(u"ai-sharing-allow"_s);
    for (QPushButton *button : {m_notNow, m_allow}) {
        button->setMinimumSize(kControlHeight, kControlHeight);
        actions->addWidget(button);
    }
    outer->addLayout(actions);
    // The navigator is looked up at the click, when the dialog sits in its final place in the
    // widget tree. Without one the click does nothing.
    connect(m_notNow, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    connect(m_allow, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
    // Has to come after the widgets above are created, since it writes to them without checking
    // for null.
    refresh();
}

// Capped by the maximum so that the two limits cannot contradict each other. A window 200 wide has
// a maximum of 152, and the minimum drops from 280 to 152 as well.
int AiSharingDialog::minimumWidthFor(int windowWidth)
{
    return std::min(kMinWidth, maximumWidthFor(windowWidth));
}

// A window of 1000 gives 560, one of 400 gives 352, and one of 40 gives 0 instead of a negative
// width, which Qt does not accept as a size limit.
int AiSharingDialog::maximumWidthFor(int windowWidth)
{
    return std::min(kMaxWidth, std::max(0, windowWidth - kWindowInset));
}

void AiSharingDialog::showEvent(QShowEvent *event)
{
    // Measured on showing, because before the dialog is placed in a window, window() returns the
    // dialog itself and the limits would come from its own width.
    const int windowWidth = window()->width();
    setMinimumWidth(minimumWidthFor(windowWidth));
    setMaximumWidth(maximumWidthFor(windowWidth));
    QWidget::showEvent(event);
}

void AiSharingDialog::setExpanded(bool expanded)
{
    m_details->setVisible(expanded);
    // Needed for the chevron, whose direction depends on whether the toggle is checked.
    refresh();
    // The dialog grows with the opened section, up to what the window leaves.
    m_scroll->updateGeometry();
}

void AiSharingDialog::refresh()
{
    const ConsentTexts texts = ConsentTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.aiSharingDialogTitle());
    m_title->setFont(theme.components.dialog.titleStyle.font(VantleTextScaleBoundary::of(this)));
    QStringList names;
    for (const Json &recipient : JsonRead::array(m_state, "recipients"))
        names.append(JsonRead::string(recipient, "name"));
    // Two recipients named A and B read as the label followed by ": A, B".
    m_recipients->setText(texts.aiSharingRecipientsLabel() + u": "_s + names.join(u", "_s));
    m_summary->setText(texts.aiSharingSummary());
    m_toggle->setText(texts.aiSharingDetailsToggle());
    m_toggle->setIcon(ControlIcons::icon(m_toggle->isChecked() ? ControlIcons::Glyph::chevronUp
                                                               : ControlIcons::Glyph::chevronDown,
                                         VantleScale::kSpace20,
                                         theme.components.iconButton.foreground,
                                         theme.colors.textDisabled,
                                         devicePixelRatioF()));
    m_note->setText(texts.aiSharingNote());
    m_notNow->setText(texts.aiSharingNotNowLabel());
    m_allow->setText(texts.aiSharingAllowLabel());
}
