#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

// The thumbnail of a costume candidate: 160 logical pixels high, the picture fitted inside
// without cropping; an image placeholder while the bytes are pending or did not come, and an
// image-error symbol for bytes that are no picture.
class TavviCandidatePicture : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { placeholder, image, broken };
    Q_ENUM(Phase)

    static constexpr int kHeight = 160;

    explicit TavviCandidatePicture(QWidget *parent = nullptr);

    // No bytes: the placeholder. Bytes are decoded once.
    void setBytes(const QByteArray &bytes, bool arrived);
    Phase phase() const { return m_phase; }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Phase m_phase = Phase::placeholder;
    QImage m_image;
    bool m_decoded = false;
};
