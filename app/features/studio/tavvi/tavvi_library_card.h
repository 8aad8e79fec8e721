#pragma once

#include "platform/controls/outlined_card.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class TavviLibraryPicture;

// The card of one library image: its picture when it has a URL, its name, and the cover and
// remove buttons.
class TavviLibraryCard : public OutlinedCard
{
    Q_OBJECT

public:
    struct Content
    {
        QString key;
        QString name;
        // Empty: no picture, only the name and the buttons.
        QString url;
        bool cover = false;
        bool locked = false;
        QString coverLabel;
        QString removeLabel;
    };

    using Action = std::function<void(const QString &key)>;

    TavviLibraryCard(Action open, Action setCover, Action remove, QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    TavviLibraryPicture *picture() const { return m_picture; }

private:
    Content m_content;
    TavviLibraryPicture *m_picture = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_cover = nullptr;
    QPushButton *m_remove = nullptr;
};
