/*
 * Draws a round button in layers: a child shows the photo, an overlay above it carries the camera
 * badge and the upload cover, and a progress indicator lies on top. setContent() takes the new
 * state, passes it to the children and asks for a repaint, while resizeEvent() places them. The
 * overlay is a plain QWidget, so an event filter catches its paint event and paintOverlay() draws
 * for it. The button's own paintEvent() adds just the focus ring.
 */
#include "features/account/editable_account_avatar.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/drawer_account_avatar.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/settings_row_glyphs.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBadgeSize = 28;
constexpr int kBadgeIcon = 16;

// Centres the photo in the tap area: (96 - 88) / 2 leaves 4 on each side, and the focus ring is
// drawn in that margin.
QRectF avatarBox(const QRect &bounds)
{
    const qreal inset =
        (EditableAccountAvatar::kTapSize - EditableAccountAvatar::kAvatarSize) / 2.0;
    return QRectF(bounds).adjusted(inset, inset, -inset, -inset);
}

} // namespace

EditableAccountAvatar::EditableAccountAvatar(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"app-drawer-change-avatar-button"_s);
    setFixedSize(kTapSize, kTapSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_avatar = new DrawerAccountAvatar(kAvatarSize, this);
    // Created after the avatar because a later sibling stacks above an earlier one.
    m_overlay = new QWidget(this);
    // The overlay spans the whole button, so without this it would be the widget under the
    // pointer.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->installEventFilter(this);
    m_progress = new CircularProgressIndicator(this);
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress->hide();
}

void EditableAccountAvatar::setContent(const QString &label,
                                       const QString &avatarUrl,
                                       bool uploading,
                                       const QString &changeLabel,
                                       const QString &uploadingLabel)
{
    m_avatar->setContent(label, avatarUrl);
    m_uploading = uploading;
    setToolTip(changeLabel);
    setAccessibleName(uploading ? uploadingLabel : changeLabel);
    // A disabled button takes no clicks or keys, so a second pick cannot start from it during an
    // upload.
    setEnabled(!uploading);
    m_progress->setVisible(uploading);
    m_progress->raise();
    // This also repaints the overlay lying on the button, whose cover depends on m_uploading.
    update();
}

// Qt holds back the resize event of a hidden widget until it is shown, so the children exist here
// although the constructor fixes the size before creating them.
void EditableAccountAvatar::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const QRectF box = avatarBox(rect());
    m_avatar->move(box.topLeft().toPoint());
    m_overlay->setGeometry(rect());
    const QSize indicator = m_progress->sizeHint();
    m_progress->setGeometry(
        QRect(QPoint(0, 0), indicator)
            .translated(rect().center() - QRect(QPoint(0, 0), indicator).center()));
}

bool EditableAccountAvatar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Paint) {
        paintOverlay(m_overlay);
        // Returning true ends the event, so the overlay's own paintEvent() does not run.
        return true;
    }
    return QAbstractButton::eventFilter(watched, event);
}

void EditableAccountAvatar::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeScope::of(this).colors.accent, 1.5));
    // The stroke reaches 0.75 beyond its path, so an inset of 1 keeps it from being cut off at the
    // edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

//  +---------- 96 ----------+
//  |  +------ 88 ------+    |   the avatar, covered while uploading
//  |  |                |    |
//  |  |            +--+|    |   the badge: a primary disc with the camera
//  |  +------------|  |+    |
//  +---------------+--+-----+
void EditableAccountAvatar::paintOverlay(QWidget *overlay)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar = avatarBox(rect());
    if (m_uploading) {
        QColor cover = theme.scheme.surface;
        cover.setAlphaF(VantleToken::kOpacity62);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cover);
        painter.drawEllipse(avatar);
    }
    // The photo's box ends at 92, so the badge spans 64 to 92 both ways. It is drawn after the
    // cover and stays clear during an upload.
    const QRectF badge(
        avatar.right() - kBadgeSize, avatar.bottom() - kBadgeSize, kBadgeSize, kBadgeSize);
    painter.setPen(QPen(theme.scheme.surface, 2));
    painter.setBrush(theme.scheme.primary);
    painter.drawEllipse(badge);
    const qreal inset = (kBadgeSize - kBadgeIcon) / 2.0;
    SettingsRowGlyphs::paint(painter,
                             SettingsRowGlyphs::Glyph::camera,
                             badge.adjusted(inset, inset, -inset, -inset),
                             theme.scheme.onPrimary);
}
