#pragma once

#include "platform/desktop/modal_select_option.h"
#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class ModalSelectOptionModel;

// The drop-down of a ModalSelectField, shown in a desktop popover: a header with the field's
// label, the search field when searchable, and the options that match the search.
class ModalSelectMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 320;
    static constexpr int kMaxHeight = 360;
    static constexpr qreal kMaxHeightFraction = 0.65;

    struct Setup
    {
        QString label;
        QList<ModalSelectOption> options;
        std::optional<int> chosen;
        bool searchable = false;
        QString searchText;
        // The localised hint of the search field.
        QString searchHint;
        // The object name of the menu, for pages that look for the open menu.
        QString optionsKey;
        // The whole menu, padding included: its width and its greatest height.
        QSize size;
        // The panel's padding around the menu.
        int padding = 0;
    };

    explicit ModalSelectMenu(const Setup &setup, QWidget *parent = nullptr);

    // The menu's width (exactly) and greatest height in a window of windowSize.
    static QSize menuSize(const QSize &windowSize, std::optional<qreal> compactWidth);
    // The search text of what was typed: trimmed and in lower case.
    static QString normalizedSearch(const QString &typed);

    QLineEdit *searchField() const { return m_search; }
    QListView *optionList() const { return m_list; }
    ModalSelectOptionModel *model() const { return m_model; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void searchTextChanged(const QString &searchText);
    // Only for enabled options.
    void optionChosen(const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContent(const Setup &setup);
    void refreshStyle();
    void choose(const QModelIndex &index);
    int listHeight() const;

    QLabel *m_header = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    ModalSelectOptionModel *m_model = nullptr;
    bool m_chosen = false;
    // The menu is built before it is placed in its popover, and measured before it is shown.
    ScopeFollower m_scopes{this,
                           ScopeFollower::style([this] { refreshStyle(); }),
                           {.polish = true, .onlyOnChange = true}};
};
