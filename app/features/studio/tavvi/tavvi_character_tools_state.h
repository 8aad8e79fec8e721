#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/json.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the workspace gives the character tools of one character, anew on every rebuild.
struct TavviCharacterToolsInputs
{
    using Details = std::function<void(const Json &patch)>;
    using Submit = std::function<void(const QString &kind, const Json &extra)>;
    using Adopt = std::function<void(const QString &jobId)>;
    using Preview = std::function<void(const TavviJob &job)>;
    using Thumbnail = std::function<SharedTask<QByteArray>(const TavviJob &job)>;

    // The workspace's draft, or the part of it the tools read (see of()), and the character,
    // an entry of its "characters".
    Json document = Json::object();
    Json asset = Json::object();
    // The episode has shots, which an audition needs.
    bool hasShots = false;
    // The project's jobs that the workspace does not hide, in server order.
    QList<TavviJob> jobs;
    TavviSession session;
    // The workspace's shared settings are locked.
    bool locked = false;
    std::optional<QString> imageModel;
    // The character's current reference job.
    std::optional<TavviJob> reference;
    // Receives a patch of the character's details.
    Details onDetails;
    // Submits a job of a kind with extra inputs through the workspace.
    Submit onSubmit;
    Adopt onAdoptLook;
    Preview onPreview;
    // The job's thumbnail bytes, pending or done.
    Thumbnail onThumbnail;

    // The inputs of the character in draft with what the tools read of it: its "style" and
    // "ratio", whether it has shots, and the character's details, and of jobs the character's
    // costume images and auditions that shown accepts. A keystroke's rebuild then copies neither
    // the whole draft nor the whole job list.
    static TavviCharacterToolsInputs of(const Json &draft,
                                        const Json &asset,
                                        const QList<TavviJob> &jobs,
                                        const std::function<bool(const TavviJob &job)> &shown);
};

// The costumes, look candidates and voice of one character. It edits nothing itself: every
// change goes to the workspace as a details patch, every generation as a submission. It holds
// the selected costume, the references ticked for a look and the thumbnails it asked for.
class TavviCharacterToolsState : public QObject
{
    Q_OBJECT

public:
    using Inputs = TavviCharacterToolsInputs;
    // Asks whether to delete the costume; true to go on.
    using Ask = std::function<QCoro::Task<bool>()>;

    enum class Picture { pending, ready, failed };
    struct Thumbnail
    {
        Picture picture = Picture::pending;
        QByteArray bytes;
    };

    static constexpr int kCostumeLimit = 20;
    static constexpr int kReferenceLimit = 7;
    // In UTF-16 units, as the service counts.
    static constexpr int kDescriptionLimit = 2000;

    explicit TavviCharacterToolsState(Inputs inputs, QObject *parent = nullptr);

    // The inputs of a rebuild; drops the ticked references that no longer name a current job.
    void setInputs(Inputs inputs);

    const Inputs &inputs() const { return m_inputs; }
    QString assetId() const { return m_assetId; }
    const Json &details() const { return m_details; }
    Json costumes() const;
    // The selected costume as the details hold it, none when none is selected or it is gone.
    std::optional<Json> costume() const;
    const std::optional<QString> &selectedCostume() const { return m_selectedCostume; }
    const QSet<QString> &selectedReferences() const { return m_selectedReferences; }

    // The jobs of the selected costume at stage "reference" or "look", in job order.
    QList<TavviJob> candidates(const QString &stage) const;
    // The job still matches the selected costume, the character and the project.
    bool current(const TavviJob &job) const;
    // The ticked references that are current, in job order.
    QStringList chosenReferences() const;
    bool canAddCostume() const;
    bool canGenerate() const;
    bool canGenerateLook() const;
    bool referenceChecked(const TavviJob &job) const;
    bool referenceEnabled(const TavviJob &job) const;
    bool approved(const TavviJob &job) const;
    bool adoptEnabled(const TavviJob &job) const;

    Json voice() const;
    QList<TavviModel> speechModels() const;
    // The voice's model, else the first speech model.
    std::optional<TavviModel> speechModel() const;
    bool hasShots() const;
    bool canGenerateAudition() const;
    // The audio jobs of this character, in job order.
    QList<TavviJob> auditions() const;

    // The job's thumbnail; the first call for a job id asks the workspace, later ones read
    // what came back. A failure is not asked again.
    Thumbnail thumbnail(const TavviJob &job);

    // name: "New costume" in the block's language.
    void addCostume(const QString &name);
    void selectCostume(const QString &id);
    void edit(const QString &key, const QString &value);
    void generateCostumeReference();
    void generateLook();
    void toggleReference(const QString &jobId, bool checked);
    void adoptLook(const QString &jobId);
    void preview(const TavviJob &job) const;
    void setVoice(const QString &key, const QString &value);
    void generateAudition();
    // After ask answers yes, while nothing locked the tools or changed the selection.
    QCoro::Task<> removeCostume(Ask ask);

Q_SIGNALS:
    void changed();

private:
    void pruneReferences();
    void send(const Json &patch) const;
    void submitImage(const char *stage, const QStringList &references);
    QCoro::Task<> fetch(QString jobId, SharedTask<QByteArray> pending);

    Inputs m_inputs;
    QString m_assetId;
    Json m_details = Json::object();
    std::optional<QString> m_selectedCostume;
    QSet<QString> m_selectedReferences;
    QHash<QString, Thumbnail> m_thumbnails;
    // current() by job id, for the inputs and the selection of now.
    mutable QHash<QString, bool> m_current;
    // A thumbnail that is there at once lands without a change signal.
    bool m_asking = false;
    TaskOwner m_tasks;
};
