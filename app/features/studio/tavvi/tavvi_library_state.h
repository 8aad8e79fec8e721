#pragma once

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"

#include "core/json.h"
#include "core/task_owner.h"
#include "platform/file_dialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the workspace gives the image library of one asset, anew on every rebuild.
struct TavviLibraryInputs
{
    using CanAuthor = std::function<bool()>;
    using Change = std::function<void(const Json &patch)>;

    // The asset's details ("images", "coverKey", ...) as the draft holds them now.
    Json details = Json::object();
    QString assetId;
    // The draft's generation: it changes when the draft is replaced, never on an edit.
    quint64 draftGeneration = 0;
    QString orgId;
    // The workspace's shared settings are locked.
    bool locked = false;
    // Whether the workspace accepts an edit now; asked before every change.
    CanAuthor canAuthor;
    // Receives a patch of the asset's details.
    Change onChange;

    static TavviLibraryInputs of(const Json &document,
                                 const Json &asset,
                                 quint64 draftGeneration,
                                 QString orgId,
                                 bool locked,
                                 CanAuthor canAuthor,
                                 Change onChange);
};

// The uploaded images of one asset: their display URLs, the upload of one more, and the cover
// and removal patches it hands to the workspace. It never writes the document itself.
class TavviLibraryState : public QObject
{
    Q_OBJECT

public:
    using Inputs = TavviLibraryInputs;
    // Picks one file; none when cancelled.
    using Picker = std::function<QCoro::Task<std::optional<QString>>(FileDialogOptions options)>;

    static constexpr int kMaxImages = 30;
    static constexpr qint64 kMaxBytes = TavviAuthoringService::kImageLimit;

    TavviLibraryState(TavviAuthoringService authoring, Inputs inputs, QObject *parent = nullptr);

    // The first load.
    void start();
    // Takes the inputs of a rebuild; reloads when the organisation or the asset changed or an
    // image has no URL yet. True when it reloaded.
    bool setInputs(Inputs inputs);
    // The file picker; the view gives the platform's dialog, tests their own.
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    const Inputs &inputs() const { return m_inputs; }
    // The "images" rows of the details, in upload order.
    Json images() const;
    QString coverKey() const;
    const Json &urls() const { return m_urls; }
    // The display URL of key; empty when it has none.
    QString urlOf(const QString &key) const;
    const std::optional<QString> &error() const { return m_error; }
    bool uploading() const { return m_uploading; }
    bool canUpload() const;

    QCoro::Task<> load();
    QCoro::Task<> upload();
    void setCover(const QString &key);
    void remove(const QString &key);
    // Opens the image's URL in the external browser, only when it is a valid https address.
    void open(const QString &key) const;

Q_SIGNALS:
    void changed();

private:
    bool canAuthor() const;
    void send(const Json &patch) const;
    void fail(const QString &message);

    TavviAuthoringService m_authoring;
    Inputs m_inputs;
    Picker m_picker;
    Json m_urls = Json::object();
    std::optional<QString> m_error;
    bool m_uploading = false;
    // Every load takes the next number; only the latest applies its answer.
    quint64 m_requests = 0;
    TaskOwner m_tasks;
};
