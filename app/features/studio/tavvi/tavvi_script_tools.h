#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// The script tools of the current episode: the script history with its restore, and the mark
// of the script as final. They keep nothing of their own; history and final scripts live in
// the document ("webDetails"), which they change in place.
class TavviScriptTools : public QWidget
{
    Q_OBJECT

public:
    // The live document, none once it is gone, and its generation, which changes whenever the
    // document is replaced rather than edited (copies never alias, so an address says nothing).
    struct Document
    {
        std::function<Json *()> live;
        std::function<quint64()> generation;
    };
    using OnChanged = std::function<void()>;

    explicit TavviScriptTools(Document document, QWidget *parent = nullptr);

    // The identity the workspace keeps the tools under: a new one gives fresh tools.
    static QString identity(const QString &orgId, const QString &projectId, qint64 episode);

    void setReadOnly(bool readOnly);
    void setOnChanged(OnChanged onChanged);
    // The buttons from the document and the lock.
    void refresh();
    // The history of the episode in a dialog. A chosen version replaces the script only while
    // the tools are shown, not read-only, on the same document and the same episode; the
    // script it replaces goes into the history first.
    QCoro::Task<> history();

    QPushButton *historyButton() const { return m_history; }
    QPushButton *finalizeButton() const { return m_finalize; }

private:
    const Json *document() const;
    qint64 number() const;
    QString script() const;
    bool finalized() const;
    void finalize();

    Document m_document;
    OnChanged m_onChanged;
    bool m_readOnly = false;
    QPushButton *m_history = nullptr;
    QPushButton *m_finalize = nullptr;
};
