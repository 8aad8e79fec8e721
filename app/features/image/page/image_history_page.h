#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class DelegateImageLoader;
class HistoryPaginationBar;
class ChoiceChip;
class ImageCreationPageState;
class ImageGalleryPageWindow;
class ImageGalleryView;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

// "Recent images": a pull-to-refresh scroll holding the gallery card, a view over the page's
// state. The card has the search, the source and layout choices (side by side from 620 px),
// and one client page of 6 painted tiles over the state's filtered gallery with the
// pagination bar. A tile opens its preview; its buttons run their actions, "More actions" and
// the context menu the sheet of them.
class ImageHistoryPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSideBySideWidth = 620;

    explicit ImageHistoryPage(ImageCreationPageState &state, QWidget *parent = nullptr);
    ~ImageHistoryPage() override;

    // Refreshes the gallery and pushes the page on context's navigator; completes when closed.
    static QCoro::Task<> open(QWidget *context, ImageCreationPageState &state);

    ImageGalleryView *list() const { return m_list; }
    ImageGalleryPageWindow *model() const { return m_window; }
    QWidget *card() const { return m_card; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Whether the two choices sit side by side.
    bool choicesSideBySide() const;
    // The actions offered for the entry at row, as the sheet lists them.
    QStringList actionsFor(int row) const;
    QCoro::Task<> runAction(int row, QString action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshTexts();
    void placeChoices();
    QWidget *buildCard();
    QCoro::Task<> showActions(int row);

    QPointer<ImageCreationPageState> m_state;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_card = nullptr;
    QLineEdit *m_search = nullptr;
    QBoxLayout *m_choices = nullptr;
    QList<ChoiceChip *> m_sources;
    QList<ChoiceChip *> m_layouts;
    ImageGalleryView *m_list = nullptr;
    ImageGalleryPageWindow *m_window = nullptr;
    DelegateImageLoader *m_loader = nullptr;
    QLabel *m_empty = nullptr;
    HistoryPaginationBar *m_pages = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
