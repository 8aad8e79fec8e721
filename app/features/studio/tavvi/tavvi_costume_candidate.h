#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "platform/controls/outlined_card.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TavviCandidatePicture;

// The card of one costume candidate: for a finished job its thumbnail and "Preview", the
// status and any error, then "Use for character look" on a costume reference or the adopt
// button on a look, and the note of a previous version.
class TavviCostumeCandidate : public OutlinedCard
{
    Q_OBJECT

public:
    struct Content
    {
        TavviJob job;
        // A costume reference; else a look.
        bool reference = false;
        QByteArray thumbnail;
        bool thumbnailArrived = false;
        bool checked = false;
        bool checkEnabled = false;
        bool adopted = false;
        bool adoptEnabled = false;
        bool previous = false;
    };
    struct Actions
    {
        std::function<void(const TavviJob &job)> preview;
        std::function<void(const QString &jobId, bool checked)> toggle;
        std::function<void(const QString &jobId)> adopt;
    };

    explicit TavviCostumeCandidate(Actions actions, QWidget *parent = nullptr);

    // Texts come from the card's scope.
    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    TavviCandidatePicture *picture() const { return m_picture; }

private:
    Content m_content;
    Actions m_actions;
    TavviCandidatePicture *m_picture = nullptr;
    QPushButton *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_error = nullptr;
    QCheckBox *m_use = nullptr;
    QPushButton *m_adopt = nullptr;
    QLabel *m_previous = nullptr;
};
