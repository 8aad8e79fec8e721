#pragma once

#include "platform/desktop/modal_select_option.h"
#include "platform/desktop/modal_select_style.h"
#include "platform/navigation/app_navigator.h"

#include <QCoroTask>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ModalSelectMenu;

// The select control of every form: shows the chosen option and, when pressed, opens a
// drop-down of the options under it, optionally with a search field. An outlined form field by
// default; a compact pill when a compact width is given, which is then also the menu's width.
// Without a callback or without options the control is disabled.
//
//     field->setOptions({ModalSelectOption::of(SortField::name, tr("Name")), ...});
//     field->setValue(QVariant::fromValue(current));
//     field->setOnChangedAs<SortField>([this](SortField field) { ... });
class ModalSelectField : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QVariant &value)>;

    // The menu sits this far below the control.
    static constexpr int kMenuGap = 6;

    explicit ModalSelectField(QWidget *parent = nullptr);

    // An invalid QVariant is no value.
    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }
    template <class T> std::optional<T> valueAs() const
    {
        if (!m_value.isValid())
            return std::nullopt;
        return m_value.value<T>();
    }
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setOptions(const QList<ModalSelectOption> &options);
    const QList<ModalSelectOption> &options() const { return m_options; }
    void setOnChanged(OnChanged onChanged);
    template <class T> void setOnChangedAs(std::function<void(const T &value)> onChanged)
    {
        if (!onChanged) {
            setOnChanged({});
            return;
        }
        setOnChanged([onChanged](const QVariant &value) { onChanged(value.value<T>()); });
    }
    // The object name of the open menu.
    void setOptionsKey(const QString &key);
    void setPrefixIcon(const QIcon &icon);
    void setDense(bool dense);
    void setSearchable(bool searchable);
    void setCompactWidth(std::optional<qreal> width);
    void setCompactStyle(std::optional<ModalSelectCompactStyle> style);

    // A callback and at least one option.
    bool isInteractive() const;
    // The first option whose value equals the value.
    std::optional<int> chosenIndex() const;
    bool isCompact() const { return m_compactWidth.has_value(); }
    bool isMenuOpen() const { return m_menuOpen; }
    ModalSelectMenu *menu() const;
    const QString &searchText() const { return m_searchText; }

    void toggleMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    void openMenu();
    void closeMenu();
    void choose(const QVariant &value);
    QCoro::Task<> followMenu(QCoro::Task<AppNavigator::Result> closed);
    ModalSelectFieldStyle fieldStyle() const;
    QString chosenLabel() const;
    void paintFormField(QPainter &p, const ModalSelectFieldStyle &style);
    void paintPill(QPainter &p, const ModalSelectFieldStyle &style);

    QVariant m_value;
    QString m_label;
    QList<ModalSelectOption> m_options;
    OnChanged m_onChanged;
    QString m_optionsKey;
    QIcon m_prefixIcon;
    bool m_dense = false;
    bool m_searchable = false;
    std::optional<qreal> m_compactWidth;
    std::optional<ModalSelectCompactStyle> m_compactStyle;
    QString m_searchText;
    QPointer<ModalSelectMenu> m_menu;
    QPointer<QWidget> m_menuRoute;
    bool m_menuOpen = false;
    bool m_pressed = false;
    bool m_hovered = false;
};
