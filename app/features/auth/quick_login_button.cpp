/*
 * Builds a push button whose logo and label are child widgets in a row, in place of the button's
 * own icon and text. The provider's id names the objects and picks the SVG file. The children let
 * mouse events through, so a click on them reaches the button. As the button's own text stays
 * unset, its size and accessible name come from the children's content.
 */
#include "features/auth/quick_login_button.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Draws the logo afresh at each paint, so it takes up the current text colour, pixel ratio and
// enabled state.
class ProviderIcon : public QWidget
{
public:
    ProviderIcon(QuickLoginProvider provider, QWidget *parent)
        : QWidget(parent)
        , m_renderer(QuickLoginButton::assetPath(provider))
        , m_tinted(provider != QuickLoginProvider::google)
    {
        setFixedSize(QuickLoginButton::kIconSize, QuickLoginButton::kIconSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        // At a ratio of 2 the 20 x 20 logo gets 40 x 40 pixels, while painting still uses 20 x 20
        // coordinates.
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // The block ends this painter before the image is drawn below.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            m_renderer.render(&painter, QRectF(0, 0, width(), height()));
            if (m_tinted) {
                // SourceIn keeps the logo's alpha and replaces its colour. This needs the separate
                // transparent image: on the widget, the background would be filled too.
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(QRectF(0, 0, width(), height()),
                                 ThemeScope::of(this).scheme.onSurface);
            }
        }
        QPainter painter(this);
        // Disabling the button disables this child as well.
        painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
        painter.drawImage(QPointF(0, 0), image);
    }

private:
    QSvgRenderer m_renderer;
    bool m_tinted;
};

QString providerKey(QuickLoginProvider provider)
{
    return quickLoginProviderId(provider);
}

} // namespace

QuickLoginButton::QuickLoginButton(QuickLoginProvider provider, QWidget *parent)
    : QPushButton(parent), m_provider(provider)
{
    const QString key = u"login.quick."_s + providerKey(provider);
    setObjectName(key);
    setProperty("variant", u"outlined"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    row->setSpacing(kPaddingM);
    m_icon = new ProviderIcon(provider, this);
    m_icon->setObjectName(key + u".icon"_s);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    m_label->setObjectName(key + u".label"_s);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

QString QuickLoginButton::displayName(QuickLoginProvider provider)
{
    switch (provider) {
    case QuickLoginProvider::google:
        return u"Google"_s;
    case QuickLoginProvider::apple:
        return u"Apple"_s;
    case QuickLoginProvider::github:
        return u"GitHub"_s;
    }
    // Reached just by a value outside the enumerators.
    return {};
}

QString QuickLoginButton::assetPath(QuickLoginProvider provider)
{
    return u":/assets/auth/%1.svg"_s.arg(providerKey(provider));
}

void QuickLoginButton::setLabel(const QString &label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

QString QuickLoginButton::label() const
{
    return m_label->text();
}

QSize QuickLoginButton::sizeHint() const
{
    // Asks the layout, since QPushButton would measure its own unset text.
    const QSize content = layout()->sizeHint();
    return {content.width(), std::max(kMinimumHeight, content.height())};
}

QSize QuickLoginButton::minimumSizeHint() const
{
    // Leaves out the label, so a long text does not dictate the least width.
    return {kIconSize + 2 * kPaddingL, kMinimumHeight};
}
