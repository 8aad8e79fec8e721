#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QStackedWidget;
class StorageMembershipSheetState;

// "Artifact collections": one row per manageable collection, ticked when it holds the
// artifact, with the count as it was at opening and a spinner while its change runs. A view
// over StorageMembershipSheetState, which it owns.
class StorageMembershipSheet : public QWidget
{
    Q_OBJECT

public:
    explicit StorageMembershipSheet(std::unique_ptr<StorageMembershipSheetState> state,
                                    QWidget *parent = nullptr);

    // Opens the sheet over context's window, scrolling when tall; done when it closes.
    static QCoro::Task<> open(QWidget *context, std::unique_ptr<StorageMembershipSheetState> state);

    StorageMembershipSheetState *state() const { return m_state; }
    // The checkbox of the collection's row, or null.
    QCheckBox *checkBox(const QString &collectionId) const;
    // Whether the collection's row shows its spinner.
    bool showsSpinner(const QString &collectionId) const;

private:
    void refresh();

    struct Row
    {
        QString collectionId;
        QCheckBox *box = nullptr;
        QStackedWidget *trailing = nullptr;
    };

    StorageMembershipSheetState *m_state = nullptr;
    QList<Row> m_rows;
};
