#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class BillingPaymentList;

// The payments list as screen readers see it: a list whose children are its rows. A row's
// interface is made the first time it is asked for, so a long history costs nothing until read.
class BillingPaymentListAccessible : public QAccessibleWidget
{
public:
    explicit BillingPaymentListAccessible(BillingPaymentList *list);
    ~BillingPaymentListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // Installs the factory once; the list calls it when it is made.
    static void install();

private:
    BillingPaymentList *list() const;

    mutable QHash<int, QAccessible::Id> m_rows;
};

// One payment row: named by its date, title and amount; pressing it opens the row's link the
// way a click on its button does.
class BillingPaymentRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    BillingPaymentRowAccessible(BillingPaymentList *list, int row);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    int row() const { return m_row; }

private:
    QPointer<BillingPaymentList> m_list;
    int m_row = 0;
};
