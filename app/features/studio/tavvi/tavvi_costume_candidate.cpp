/*
 * Shows one generated costume picture with its status, error and actions on a card whose widgets
 * are built once and then refilled. setContent stores the content and derives every text and
 * visibility from it, while clicks go out through the callbacks with the job stored last. The card
 * decides nothing itself: whether it is checked, adopted or enabled comes in with the content.
 */
#include "features/studio/tavvi/tavvi_costume_candidate.h"

#include "features/studio/tavvi/tavvi_candidate_picture.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/vantle_tokens.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

TavviCostumeCandidate::TavviCostumeCandidate(Actions actions, QWidget *parent)
    : OutlinedCard(
          u"tavvi-costume-candidate"_s, VantleToken::kPaddingM, VantleToken::kPaddingS, parent)
    , m_actions(std::move(actions))
{
    m_picture = new TavviCandidatePicture(this);
    column()->addWidget(m_picture);
    m_preview = new QPushButton(this);
    m_preview->setObjectName(u"tavvi-candidate-preview"_s);
    m_preview->setProperty("variant", u"text"_s);
    connect(m_preview, &QPushButton::clicked, this, [this] {
        // The job is read at the click and not when connecting, so a refilled card passes on its
        // present job. An unset callback makes the button do nothing.
        if (m_actions.preview)
            m_actions.preview(m_content.job);
    });
    column()->addWidget(m_preview, 0, Qt::AlignLeft);
    m_status = tavviPlainLabel(u"tavvi-candidate-status"_s);
    column()->addWidget(m_status);
    m_error = tavviPlainLabel(u"tavvi-candidate-error"_s);
    m_error->setProperty("tone", u"error"_s);
    column()->addWidget(m_error);
    m_use = new QCheckBox(this);
    m_use->setObjectName(u"tavvi-candidate-use"_s);
    // The state, not the click: a screen reader's toggle and the keyboard do the same.
    connect(m_use, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_actions.toggle)
            m_actions.toggle(m_content.job.id, checked);
    });
    column()->addWidget(m_use);
    m_adopt = new QPushButton(this);
    m_adopt->setObjectName(u"tavvi-candidate-adopt"_s);
    m_adopt->setProperty("variant", u"outlined"_s);
    connect(m_adopt, &QPushButton::clicked, this, [this] {
        if (m_actions.adopt)
            m_actions.adopt(m_content.job.id);
    });
    column()->addWidget(m_adopt, 0, Qt::AlignLeft);
    m_previous = tavviPlainLabel(u"tavvi-candidate-previous"_s);
    m_previous->setProperty("tone", u"muted"_s);
    column()->addWidget(m_previous);
}

void TavviCostumeCandidate::setContent(const Content &content)
{
    m_content = content;
    setObjectName(u"tavvi-costume-candidate-"_s + content.job.id);
    const TavviStrings texts = TavviStrings::of(this);
    const bool succeeded = content.job.succeeded();
    m_picture->setVisible(succeeded);
    m_picture->setBytes(content.thumbnail, content.thumbnailArrived);
    m_preview->setVisible(succeeded);
    m_preview->setText(tavviButtonText(texts.tavviPreview()));
    m_preview->setAccessibleName(texts.tavviPreview());
    m_status->setText(texts.tavviStatus(content.job.status));
    const QString error = content.job.error.value_or(QString());
    // A missing error and an empty one are treated alike, and tavviError is asked only for a real
    // one.
    m_error->setVisible(!error.isEmpty());
    m_error->setText(error.isEmpty() ? QString() : texts.tavviError(error));
    m_use->setVisible(content.reference);
    m_use->setText(tavviButtonText(texts.costumeUseForLook()));
    m_use->setAccessibleName(texts.costumeUseForLook());
    {
        // setChecked emits toggled when the state changes, which would send the workspace's own
        // state back to it as if the user had ticked the box.
        const QSignalBlocker quiet(m_use);
        m_use->setChecked(content.checked);
    }
    m_use->setEnabled(content.checkEnabled);
    // A reference offers the check box and any other candidate this button, which also waits for
    // the job to succeed. The box has no such condition and relies on checkEnabled.
    m_adopt->setVisible(!content.reference && succeeded);
    const QString adopt = content.adopted ? texts.costumeAdopted() : texts.costumeAdopt();
    m_adopt->setText(tavviButtonText(adopt));
    m_adopt->setAccessibleName(adopt);
    m_adopt->setEnabled(content.adoptEnabled);
    m_previous->setVisible(content.previous);
    m_previous->setText(texts.costumePrevious());
}
