#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class HistoryPaginationBar;
class ImageArtifactListModel;
class ImageChoiceChip;
class ImageCreationPageState;
class ImagePickerTileDelegate;
class DelegateImageLoader;
class QLabel;
class QLineEdit;
class QListView;

// "Recent images": the gallery in client pages of 6 with its search, source and layout, over
// the page's state. The tiles are painted by a delegate; a tile opens its preview, its context
// menu (right click, the menu key) the sheet of its actions.
class ImageHistoryPage : public QWidget
{
    Q_OBJECT

public:
    explicit ImageHistoryPage(ImageCreationPageState &state, QWidget *parent = nullptr);
    ~ImageHistoryPage() override;

    // Refreshes the gallery and pushes the page on context's navigator; completes when closed.
    static QCoro::Task<> open(QWidget *context, ImageCreationPageState &state);

    QListView *list() const { return m_list; }
    ImageArtifactListModel *model() const { return m_model; }
    // The actions offered for the entry at row, as the sheet lists them.
    QStringList actionsFor(int row) const;
    QCoro::Task<> runAction(int row, QString action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshTexts();
    QCoro::Task<> showActions(int row);

    QPointer<ImageCreationPageState> m_state;
    QLineEdit *m_search = nullptr;
    QList<ImageChoiceChip *> m_sources;
    QList<ImageChoiceChip *> m_layouts;
    QListView *m_list = nullptr;
    ImageArtifactListModel *m_model = nullptr;
    ImagePickerTileDelegate *m_delegate = nullptr;
    DelegateImageLoader *m_loader = nullptr;
    QLabel *m_empty = nullptr;
    HistoryPaginationBar *m_pages = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
