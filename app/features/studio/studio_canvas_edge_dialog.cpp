/*
 * Lets the user pick a source and a target node for a canvas connection and closes with the answer
 * as the dialog's value. Add returns a string list holding the source id and then the target id,
 * while Cancel returns false, so the receiver tells them apart by type. Each selection passes
 * through refresh(), which allows Add only while the two ids differ.
 */
#include "features/studio/studio_canvas_edge_dialog.h"

#include "features/studio/texts/studio_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_option.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioCanvasEdgeDialog::StudioCanvasEdgeDialog(const QList<StudioCanvasNode> &nodes,
                                               QWidget *context,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-canvas-edge-dialog"_s);
    const StudioTexts texts(strings(context));
    auto *heading = new QLabel(texts.canvasAddConnection(), this);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    QList<ModalSelectOption> options;
    for (const StudioCanvasNode &node : nodes)
        options.append(ModalSelectOption::of(node.id, node.title()));
    // Builds both selectors from the same options. The helper's reference captures are used only
    // during construction; the change handler it installs lives longer and therefore captures the
    // selector's pointer by value.
    const auto field = [&](const QString &name, const QString &label) {
        auto *select = new ModalSelectField(this);
        select->setObjectName(name);
        select->setLabel(label);
        select->setOptions(options);
        select->setOnChanged([this, select](const QVariant &value) {
            select->setValue(value);
            refresh();
        });
        return select;
    };
    m_source = field(u"studio-canvas-edge-source"_s, texts.canvasSourceNode());
    m_target = field(u"studio-canvas-edge-target"_s, texts.canvasTargetNode());
    auto *cancel = new QPushButton(texts.cancelLabel(), this);
    cancel->setObjectName(u"studio-canvas-edge-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    m_add = new QPushButton(texts.canvasAdd(), this);
    m_add->setObjectName(u"studio-canvas-edge-add"_s);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(
                QVariant(QStringList{m_source->value().toString(), m_target->value().toString()}));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(18);
    column->addWidget(m_source);
    column->addSpacing(14);
    column->addWidget(m_target);
    column->addSpacing(20);
    column->addLayout(buttons);
    // 440 for the content plus the left and right margins of 24 each gives 488.
    setFixedWidth(440 + 48);
    // Preselects the first two nodes. It runs last because choose() calls refresh(), which needs
    // both selectors and the Add button. QList::value() yields a default node for a missing index,
    // so an empty list gives two equal ids and Add starts disabled.
    choose(nodes.value(0).id, nodes.value(1).id);
}

// Both values are set before the explicit refresh, so Add ends up matching the final pair.
void StudioCanvasEdgeDialog::choose(const QString &source, const QString &target)
{
    m_source->setValue(source);
    m_target->setValue(target);
    refresh();
}

// Rules out connecting a node to itself: a and a disables Add, a and b enables it.
void StudioCanvasEdgeDialog::refresh()
{
    m_add->setEnabled(m_source->value().toString() != m_target->value().toString());
}
