#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include <optional>

class ContentReportButton;
class QLabel;
class TavviWorkspacePageState;

// A block of document text (a character, a scene, a shot or a caption) with its report
// button. Once reported, its content gives way to a one-line notice.
class TavviTextOutput : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // Further buttons after the report button, taken over by the block.
        QList<QWidget *> actions;
        bool report = true;
        std::optional<QString> sourceJobId;
        // The item as it stands when the report is made, for a block whose item is edited
        // while it is shown; the item given otherwise.
        std::function<Json()> currentItem;
    };

    // children are taken over by the block and dropped when the text is reported.
    TavviTextOutput(TavviWorkspacePageState &state,
                    const QString &kind,
                    const Json &item,
                    const QList<QWidget *> &children,
                    const QString &reportKey,
                    Options options,
                    QWidget *parent = nullptr);

    // A line of service or model text: shown as it is, never as rich text.
    static QLabel *plainText(const QString &text, QWidget *parent = nullptr);

    bool hidden() const { return m_hidden; }
    ContentReportButton *reportButton() const { return m_report; }

private:
    bool m_hidden = false;
    ContentReportButton *m_report = nullptr;
};
