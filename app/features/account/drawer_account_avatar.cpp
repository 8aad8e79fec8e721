/*
 * Draws the user's round avatar in two layers. The widget itself paints the tinted circle with an
 * initial or a person icon, and a child image widget, masked to the same circle, covers it once
 * the photo has loaded. Until then, or if loading fails, the painted layer stays visible.
 */
#include "features/account/drawer_account_avatar.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/cached_network_image.h"
#include "platform/controls/settings_row_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

namespace {

// Shares of the avatar's size: at size 100 the initial is 38 pixels high and the icon 48.
constexpr qreal kInitialScale = 0.38;
constexpr qreal kIconScale = 0.48;

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Cuts at a grapheme boundary, so a letter with a combining accent or an emoji of several code
    // units stays whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace

DrawerAccountAvatar::DrawerAccountAvatar(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_photo = new CachedNetworkImage(this);
    m_photo->setFit(CachedNetworkImage::Fit::cover);
    m_photo->setExcludeFromSemantics(true);
    m_photo->setGeometry(rect());
    // Round: the photo is clipped to the circle.
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    m_photo->setMask(QRegion(circle.toFillPolygon().toPolygon()));
    m_photo->hide();
    connect(m_photo, &CachedNetworkImage::stateChanged, this, [this] {
        m_photo->setVisible(m_photo->state() == CachedNetworkImage::State::loaded);
    });
}

void DrawerAccountAvatar::setContent(const QString &label, const QString &avatarUrl)
{
    m_initial = firstCharacter(label.trimmed()).toUpper();
    const QString url = avatarUrl.trimmed();
    if (url != m_photo->url())
        m_photo->setUrl(url);
    // The address may be unchanged, with no state change to follow, so the visibility is settled
    // here as well.
    m_photo->setVisible(!url.isEmpty() && m_photo->state() == CachedNetworkImage::State::loaded);
    update();
}

bool DrawerAccountAvatar::showsPhoto() const
{
    // Asks relative to this widget, so the answer holds even while the page around it is hidden.
    return m_photo && m_photo->isVisibleTo(this);
}

void DrawerAccountAvatar::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = theme.scheme.primary;
    ground.setAlphaF(VantleToken::kOpacity10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawEllipse(QRectF(rect()));
    if (m_initial.isEmpty()) {
        // At size 100 the icon is 48 wide and starts at 26, which centres it.
        const qreal icon = m_size * kIconScale;
        const QRectF box((m_size - icon) / 2, (m_size - icon) / 2, icon, icon);
        SettingsRowGlyphs::paint(
            painter, SettingsRowGlyphs::Glyph::person, box, theme.scheme.primary);
        return;
    }
    QFont font = theme.textTheme.titleLarge.font();
    font.setPixelSize(qMax(1, qRound(m_size * kInitialScale)));
    font.setWeight(QFont::ExtraBold);
    painter.setFont(font);
    painter.setPen(theme.scheme.primary);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}
