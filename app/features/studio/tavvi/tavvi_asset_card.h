#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class TavviWorkspacePageState;
class QVBoxLayout;

// The card of one asset of the characters, scenes and creatures stage: its fields, the
// reference image, report and delete, and the tools embedded below. It follows the state
// on every change; only a report that hides or shows the asset builds it again, so that
// typing in its fields is never interrupted.
class TavviAssetCard : public QWidget
{
    Q_OBJECT

public:
    using Preview = std::function<void(const TavviJob &job)>;

    // storage is "characters" or "scenes"; position is the asset's place in that list.
    TavviAssetCard(TavviWorkspacePageState &state,
                   QString storage,
                   int position,
                   Preview preview,
                   QWidget *parent = nullptr);

    const QString &storage() const { return m_storage; }
    int position() const { return m_position; }

private:
    void build();
    void refresh();
    bool cast() const { return m_storage == QStringLiteral("characters"); }
    QString textKind() const;
    QString assetId() const;
    QString fieldKey(const char *name) const;
    QList<QWidget *> fields(const Json &asset);
    QWidget *profileSection(const Json &asset);
    QWidget *referenceRow();
    // The embedded image library and, for a character, the character tools.
    QWidget *librarySection(const Json &asset);
    QWidget *characterToolsSection(const Json &asset);

    TavviWorkspacePageState &m_state;
    QString m_storage;
    int m_position = 0;
    Preview m_preview;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    bool m_hidden = false;
    // Bring the controls of the card up to the state.
    QList<std::function<void()>> m_refreshers;
};
