#pragma once

#include "platform/controls/painted_list_accessible.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <utility>

// A painted tile list as the screen reader's list: a row's name and description are the
// model's accessible text and description, its rectangle the view's tileAt(row), and pressing
// it opens the row. Rows without buttons of their own.
template <typename View> class PaintedTileListItems : public PaintedListAccessible::Items
{
public:
    explicit PaintedTileListItems(View *view) : m_view(view) {}

    int count() const override
    {
        return m_view && m_view->model() ? m_view->model()->rowCount() : 0;
    }
    QString name(int row) const override { return text(row, Qt::AccessibleTextRole); }
    QString description(int row) const override { return text(row, Qt::AccessibleDescriptionRole); }
    QRect rect(int row) const override { return m_view->tileAt(row); }
    QStringList buttonNames(int) const override { return {}; }
    QList<QRect> buttonRects(int) const override { return {}; }
    void open(int row) override { m_view->openRow(row); }
    void pressButton(int, int) override {}

protected:
    View *view() const { return m_view; }

private:
    QString text(int row, int role) const
    {
        return m_view->model()->index(row, 0).data(role).toString();
    }

    QPointer<View> m_view;
};

// Rows with painted buttons: View::buttonsAt(row) lists them (each with a label, a rect and
// an action) and View::pressButton(row, action) presses one. buttons() says which of them a
// screen reader is offered; all of them unless a subclass says otherwise.
template <typename View> class PaintedTileButtonItems : public PaintedTileListItems<View>
{
public:
    using Buttons = decltype(std::declval<const View &>().buttonsAt(0));

    using PaintedTileListItems<View>::PaintedTileListItems;

    QStringList buttonNames(int row) const override
    {
        QStringList names;
        for (const auto &button : buttons(row))
            names.append(button.label);
        return names;
    }
    QList<QRect> buttonRects(int row) const override
    {
        QList<QRect> rects;
        for (const auto &button : buttons(row))
            rects.append(button.rect);
        return rects;
    }
    void pressButton(int row, int button) override
    {
        const Buttons offered = buttons(row);
        if (button >= 0 && button < offered.size())
            this->view()->pressButton(row, offered.at(button).action);
    }

protected:
    virtual Buttons buttons(int row) const { return this->view()->buttonsAt(row); }
};
