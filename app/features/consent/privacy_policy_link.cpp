/*
 * Draws a button whose visible text is a child label, with the button itself handling clicks,
 * focus and the highlight behind the text. The constructor and setLabel() both end in refresh(),
 * which rebuilds the markup from the stored label and address, and the scope follower holds the
 * same method as its callback. The size methods measure the child label, so they depend on
 * refresh() having filled it.
 */
#include "features/consent/privacy_policy_link.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/consent/consent_texts.h"
#include "platform/external_link.h"
#include "platform/platform_texts.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

PrivacyPolicyLink::PrivacyPolicyLink(QString url, std::optional<QString> label, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(std::move(url))
    , m_label(std::move(label))
    , m_text(new QLabel(this))
{
    setObjectName(u"privacy-policy-link"_s);
    setCursor(Qt::PointingHandCursor);
    // paintEvent() depends on underMouse(), so the widget has to repaint when the pointer enters
    // or leaves.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse events pass through the label to the button beneath, which covers the same area.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] { openExternalLink(m_url); });
    refresh();
}

void PrivacyPolicyLink::setLabel(std::optional<QString> label)
{
    m_label = std::move(label);
    refresh();
}

QString PrivacyPolicyLink::displayText() const
{
    return m_text->text();
}

void PrivacyPolicyLink::refresh()
{
    // Only an absent label falls back to the default. An empty string counts as a label and leaves
    // just the colon and the address.
    const QString label = m_label.value_or(PlatformTexts::of(this).privacyPolicyLabel());
    const QString colon = ConsentTexts::of(this).labelSeparator();
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The outer colour applies to the address and the inner one overrides it for the label.
    // Passing all values in one arg() call keeps a "%1" inside the label or address from being
    // taken as a placeholder.
    m_text->setText(u"<span style=\"color:%1\"><b><span style=\"color:%2\">%3%4</span></b>"
                    u"<u>%5</u></span>"_s.arg(theme.scheme.primary.name(),
                                              theme.scheme.onSurface.name(),
                                              label.toHtmlEscaped(),
                                              colon,
                                              m_url.toHtmlEscaped()));
    setText(label + colon + m_url);
    setAccessibleName(label + colon + m_url);
    // A new label or language can change the wrapped height, so the layout has to ask for the
    // sizes again.
    updateGeometry();
}

QSize PrivacyPolicyLink::sizeHint() const
{
    const QSize text = m_text->sizeHint();
    return {std::max(kControlHeight, text.width()), std::max(kControlHeight, text.height())};
}

QSize PrivacyPolicyLink::minimumSizeHint() const
{
    return {kControlHeight, kControlHeight};
}

bool PrivacyPolicyLink::hasHeightForWidth() const
{
    return true;
}

int PrivacyPolicyLink::heightForWidth(int width) const
{
    // The wrapped text sets the height once it is taller than kControlHeight; a shorter single
    // line still gets kControlHeight.
    return std::max(kControlHeight, m_text->heightForWidth(width));
}

void PrivacyPolicyLink::resizeEvent(QResizeEvent *event)
{
    // No layout manages the label, so it is fitted to the button by hand.
    m_text->setGeometry(rect());
    QAbstractButton::resizeEvent(event);
}

void PrivacyPolicyLink::paintEvent(QPaintEvent *)
{
    // At rest nothing is painted here. The child label draws itself afterwards, so the overlay
    // lies beneath the text.
    if (!underMouse() && !isDown() && !hasFocus())
        return;
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Keyboard focus shares the hover overlay, and a press takes precedence over both.
    painter.setBrush(isDown() ? theme.colors.pressedOverlay : theme.colors.hoverOverlay);
    painter.drawRoundedRect(QRectF(rect()), kRadiusM, kRadiusM);
}
