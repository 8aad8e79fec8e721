#pragma once

#include "platform/qr/qr_code.h"

#include <QWidget>

// The QR code of the referral link on a white rounded plate, the brand mark in its centre.
class ReferralQrPreview : public QWidget
{
    Q_OBJECT

public:
    // The code's side, grown when the link needs more modules than it holds at a readable size.
    static constexpr int kCodeSize = 192;
    static constexpr int kPlatePadding = 12;
    static constexpr int kLogoSize = 42;
    static constexpr int kLogoPlatePadding = 4;

    explicit ReferralQrPreview(const QString &url, QWidget *parent = nullptr);

    const QString &url() const { return m_url; }
    const QrCode &code() const { return m_code; }
    QSize sizeHint() const override;
    // The side the code is painted at on this widget's screen.
    int codeSide() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_url;
    QrCode m_code;
};
