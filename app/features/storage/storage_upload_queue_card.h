#pragma once

#include "features/storage/storage_row_controls.h"
#include "features/storage/storage_upload_queue_row.h"

#include "platform/scope_follower.h"

#include <QFrame>

#include <functional>

class QLabel;
class QListView;
class StorageUploadQueueDelegate;
class StorageUploadQueueModel;

// The upload queue card: its title over one row per queued file and, in the Uploads view,
// per server session. At most kVisibleRows rows are shown at once; a longer queue scrolls
// inside the card.
class StorageUploadQueueCard : public QFrame, public StorageRowControls
{
    Q_OBJECT

public:
    static constexpr int kVisibleRows = 6;

    using Remove = std::function<void(const StorageUploadQueueRow &row)>;

    explicit StorageUploadQueueCard(Remove remove, QWidget *parent = nullptr);

    void setRows(const QList<StorageUploadQueueRow> &rows);
    void setRow(int row, const StorageUploadQueueRow &values);
    StorageUploadQueueModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // Presses the remove button of the row, as a click on it does.
    void removeRow(int row);

    // The remove buttons of the rows, as a screen reader reaches them.
    bool rowHasControl(int row) const override;
    QString rowControlName(int row) const override;
    bool rowControlCheckable() const override { return false; }
    bool rowControlChecked(int row) const override;
    QRect rowControlRect(int row) const override;
    void pressRowControl(int row) override { removeRow(row); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTexts();
    void refreshStyle();
    void fitHeight();

    Remove m_remove;
    QLabel *m_title = nullptr;
    QListView *m_list = nullptr;
    StorageUploadQueueModel *m_model = nullptr;
    StorageUploadQueueDelegate *m_delegate = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
