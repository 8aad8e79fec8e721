#pragma once

#include <QObject>
#include <QString>

// The text of one input field of the video page, which the field binds to; the state owns it.
class VideoTextModel : public QObject
{
    Q_OBJECT

public:
    explicit VideoTextModel(QObject *parent = nullptr) : QObject(parent) {}

    const QString &text() const { return m_text; }
    // Emits changed() only when the text differs.
    void setText(const QString &text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed();

private:
    QString m_text;
};
