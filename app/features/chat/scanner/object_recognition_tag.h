#pragma once

#include "features/chat/scanner/object_recognition_result.h"

#include <QAbstractButton>

// One recognition label: a white chip with an icon, the title on one line and a chevron.
// Announced as a button: the title, a full-width comma and the hint.
class ObjectRecognitionTag : public QAbstractButton
{
public:
    static constexpr int kHeight = 52;

    ObjectRecognitionTag(ObjectRecognitionResult result, QString hint, QWidget *parent = nullptr);

    const ObjectRecognitionResult &result() const { return m_result; }
    void setHint(const QString &hint);
    QSize sizeHint() const override { return {300, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ObjectRecognitionResult m_result;
};
