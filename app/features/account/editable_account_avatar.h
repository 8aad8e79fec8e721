#pragma once

#include <QAbstractButton>

class CircularProgressIndicator;
class DrawerAccountAvatar;

// The account photo as a round button that picks a new one: the avatar with a camera badge
// at its lower right and, while uploading, a translucent cover with a progress indicator.
// It cannot be pressed while uploading.
class EditableAccountAvatar : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kTapSize = 96;
    static constexpr int kAvatarSize = 88;

    explicit EditableAccountAvatar(QWidget *parent = nullptr);

    void setContent(const QString &label,
                    const QString &avatarUrl,
                    bool uploading,
                    const QString &changeLabel,
                    const QString &uploadingLabel);
    bool isUploading() const { return m_uploading; }
    DrawerAccountAvatar *avatar() const { return m_avatar; }

    QSize sizeHint() const override { return {kTapSize, kTapSize}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintOverlay(QWidget *overlay);

    DrawerAccountAvatar *m_avatar = nullptr;
    // Above the avatar: the camera badge and the cover while uploading.
    QWidget *m_overlay = nullptr;
    CircularProgressIndicator *m_progress = nullptr;
    bool m_uploading = false;
};
