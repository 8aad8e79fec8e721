#pragma once

#include <QWidget>

class QVBoxLayout;

// A card of the account deletion page: a rounded surface with a one-pixel border around a
// column of content. The tone picks the colours from the theme when painting.
class AccountDeletionSectionCard : public QWidget
{
    Q_OBJECT

public:
    enum class Tone {
        plain,
        // The irreversible notice: the error container, faint, in a faint error border.
        warning,
        // The blockers: a border in the tertiary colour.
        attention,
    };

    explicit AccountDeletionSectionCard(Tone tone = Tone::plain, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    QVBoxLayout *m_column = nullptr;
};
