#pragma once

#include "core/task_owner.h"
#include "platform/media/media_pick_item.h"
#include "platform/media/media_pick_page.h"
#include "platform/media/media_pick_style.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class CircularProgressIndicator;
class DelegateImageLoader;
class ImageFileCache;
class MediaPickModel;
class MediaPickTileDelegate;
class QAbstractItemModel;
class QLabel;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QToolButton;

// A media library to choose one picture from: square tiles over the sheet's own copy of the
// area's entries, and "Load more" while the area has a next page. Pages it loads stay in the
// sheet. A chosen tile closes the sheet with its entry.
class MediaPickSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLayoutBatch = 120;

    struct Inputs
    {
        // The sheet's objectName; its parts add "-title", "-close", "-grid" and "-load-more".
        QString name;
        MediaPickStyle style;
        QList<MediaPickItem> items;
        std::optional<QString> cursor;
        bool hasMore = false;
        // The page after cursor; a failure changes nothing and says nothing.
        std::function<QCoro::Task<MediaPickPage>(std::optional<QString> cursor)> loadPage;
        // Entries the user may not see where the sheet is (reported content); asked again when
        // the content-report scope changes. Null shows every entry.
        std::function<bool(const QWidget *sheet, const MediaPickItem &item)> hidden;
        // Null: every tile shows the placeholder.
        ImageFileCache *cache = nullptr;
    };

    explicit MediaPickSheet(Inputs inputs, QWidget *parent = nullptr);
    ~MediaPickSheet() override;

    // Opens the sheet as an application modal over context; the chosen entry, or none.
    static QCoro::Task<std::optional<MediaPickItem>> choose(QWidget *context, Inputs inputs);
    // choose, with the chosen entry's value as a T.
    template <typename T>
    static QCoro::Task<std::optional<T>> chooseValue(QWidget *context, Inputs inputs)
    {
        QCoro::Task<std::optional<MediaPickItem>> choosing = choose(context, std::move(inputs));
        const std::optional<MediaPickItem> chosen = co_await std::move(choosing);
        if (!chosen)
            co_return std::nullopt;
        co_return chosen->value.template value<T>();
    }

    MediaPickModel *model() const { return m_model; }
    // The tiles shown: the model, without hidden entries where there is a rule for them.
    QAbstractItemModel *shown() const { return m_shown; }
    QListView *grid() const { return m_grid; }
    DelegateImageLoader *imageLoader() const { return m_loader; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    int tileSize() const;
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }

    QCoro::Task<> loadMore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void refresh();
    void followReports();
    void layoutTiles();
    void chooseTile(const QModelIndex &index);

    MediaPickStyle m_style;
    std::function<QCoro::Task<MediaPickPage>(std::optional<QString>)> m_loadPage;
    std::optional<QString> m_cursor;
    bool m_hasMore = false;
    bool m_loading = false;
    MediaPickModel *m_model = nullptr;
    QSortFilterProxyModel *m_unhidden = nullptr;
    QAbstractItemModel *m_shown = nullptr;
    DelegateImageLoader *m_loader = nullptr;
    MediaPickTileDelegate *m_delegate = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QListView *m_grid = nullptr;
    QPushButton *m_loadMore = nullptr;
    CircularProgressIndicator *m_loadingIndicator = nullptr;
    QMetaObject::Connection m_reportsConnection;
    TaskOwner m_tasks;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
