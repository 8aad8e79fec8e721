#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// One row of the episode manager: the save button (row 0) or an outlined episode card with
// its name, figures, progress, script and the buttons that open it at a stage.
class TavviEpisodeCard : public QWidget
{
    Q_OBJECT

public:
    explicit TavviEpisodeCard(QWidget *parent = nullptr);

    struct Content
    {
        // The save row instead of a card.
        bool saveRow = false;
        QString name;
        QString figures;
        QString progress;
        QString script;
        QString openLabel;
        QString saveLabel;
        // The labels of stages 0, 2, 3 and 4.
        QStringList stageLabels;
        // Opens the episode, at a stage when given; none disables the buttons.
        std::function<void(std::optional<int>)> open;
        std::function<void()> save;
    };
    void setContent(Content content);

private:
    Content m_content;
    QWidget *m_card = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_figures = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_script = nullptr;
    QPushButton *m_save = nullptr;
    QList<QPushButton *> m_buttons;
};
