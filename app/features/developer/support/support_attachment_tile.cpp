/*
 * Shows one ticket attachment as a card: its name, and below it a progress bar, an error card or
 * the picture. The first show event starts load(), which awaits the bytes and stores them, and
 * showResult() then rebuilds the lower part from m_started, m_loading and m_bytes. The retry
 * button of the error card runs load() again, so those three fields decide what is on screen.
 */
#include "features/developer/support/support_attachment_tile.h"

#include "core/detached_task.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_error.h"
#include "features/developer/support/support_service.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxPictureHeight = 360;

} // namespace

SupportAttachmentTile::SupportAttachmentTile(SupportService &service,
                                             QString ticketId,
                                             SupportAttachment attachment,
                                             SupportCopy copy,
                                             QWidget *parent)
    : OutlinedCard(u"support-attachment-"_s + attachment.id, 12, 8, parent)
    , m_service(service)
    , m_ticketId(std::move(ticketId))
    , m_attachment(std::move(attachment))
    , m_copy(copy)
{
    auto *name = new QLabel(m_attachment.name);
    name->setWordWrap(true);
    column()->addWidget(name);
    showResult();
}

void SupportAttachmentTile::showEvent(QShowEvent *event)
{
    OutlinedCard::showEvent(event);
    // exchange() returns the old value: the first show goes on to load, while later ones stop
    // here.
    if (std::exchange(m_started, true))
        return;
    runDetached(load(), u"[support] attachment"_s);
}

QCoro::Task<> SupportAttachmentTile::load()
{
    // Taken before the await, because the tile may be destroyed while the request is still
    // running.
    const TaskOwner::Guard alive = m_tasks.guard();
    m_loading = true;
    showResult();
    // Stays empty when the request throws, which showResult() turns into the error card.
    std::optional<QByteArray> bytes;
    try {
        QCoro::Task<QByteArray> request = m_service.loadAttachment(m_ticketId, m_attachment.id);
        bytes = co_await std::move(request);
    } catch (const std::exception &) {
    }
    // Once the tile is gone, none of its members may be touched.
    if (!alive)
        co_return;
    m_loading = false;
    m_bytes = std::move(bytes);
    showResult();
}

void SupportAttachmentTile::showResult()
{
    // Hidden now but deleted later: on a retry this is the error card whose button is still
    // handling its click.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // The constructor's call comes before any load, so !m_started shows the bar there as well.
    if (m_loading || !m_started) {
        m_content = SupportBody::linearProgress(objectName() + u"-progress"_s);
    } else if (!m_bytes) {
        m_content = new SupportError(objectName() + u"-error"_s, m_copy, [this] {
            runDetached(load(), u"[support] attachment"_s);
        });
    } else {
        const QImage image = QImage::fromData(*m_bytes);
        auto *picture = new QLabel;
        picture->setObjectName(objectName() + u"-image"_s);
        // Bytes that arrive but cannot be decoded give a plain text without a retry button.
        if (image.isNull()) {
            picture->setText(m_copy.failed());
        } else {
            // Fitted without cropping, never enlarged; drawn at the screen's pixel density.
            const qreal ratio = devicePixelRatioF();
            // At a width of 624 the box is 600 by 360, so a 1200 by 900 image is shown at 480 by
            // 360; at a ratio of 2 it is rendered with 960 by 720 pixels.
            const QSize box(std::max(120, width() - 24), kMaxPictureHeight);
            QSize fitted = image.size();
            if (fitted.width() > box.width() || fitted.height() > box.height())
                fitted = fitted.scaled(box, Qt::KeepAspectRatio);
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            picture->setPixmap(pixmap);
            picture->setAccessibleName(m_attachment.name);
        }
        m_content = picture;
    }
    column()->addWidget(m_content);
}
