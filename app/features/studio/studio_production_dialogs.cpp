/*
 * Builds two modal dialogs out of plain widgets and turns the way each one closes into the result
 * of a coroutine. The buttons share one helper that pops the navigator with a QVariant, and the
 * awaiting function reads that value back, so the variant's validity is what tells an answer from
 * a plain close. Each function uses its context only before its co_await; afterwards it touches
 * neither the context nor the dialog, which may both be gone by then.
 */
#include "features/studio/studio_production_dialogs.h"

#include "features/studio/texts/studio_workflow_texts.h"

#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A dialog body: the title in the large title style, then the rest 14 apart.
QVBoxLayout *dialogColumn(QWidget *dialog, QWidget *context, const QString &title)
{
    // The font is looked up through context because the dialog has no parent yet and so sits under
    // no theme scope of its own.
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto *heading = new QLabel(title, dialog);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    column->addWidget(heading);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(520);
    return column;
}

// Pops the dialog with value, or with nothing when value is invalid.
QPushButton *
closingButton(QWidget *dialog, const QString &label, const QString &key, QVariant value)
{
    auto *button = new QPushButton(label, dialog);
    button->setObjectName(key);
    // The navigator is looked up at the click, not when the button is made, since the dialog is
    // not on screen at that point. QVariant(false) is still valid, so a cancel button made with it
    // pops an explicit false, while a default QVariant pops nothing.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, value] {
        if (AppNavigator *navigator = AppNavigator::of(dialog))
            value.isValid() ? navigator->pop(value) : navigator->pop();
    });
    return button;
}

} // namespace

QCoro::Task<bool> askStudioProductionStart(QWidget *context, QString costLine)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-production-confirm"_s);
    QVBoxLayout *column = dialogColumn(dialog, context, texts.confirmProductionTitle());
    auto *cost = new QLabel(costLine, dialog);
    cost->setObjectName(u"studio-production-confirm-cost"_s);
    cost->setTextFormat(Qt::PlainText);
    cost->setWordWrap(true);
    column->addWidget(cost);
    QPushButton *cancel =
        closingButton(dialog, texts.editCancel(), u"studio-production-cancel"_s, QVariant(false));
    cancel->setProperty("variant", u"text"_s);
    QPushButton *start = closingButton(
        dialog, texts.confirmProductionStart(), u"studio-production-start"_s, QVariant(true));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(start);
    column->addLayout(buttons);
    // Closing without a button leaves the optional empty, and value_or turns that into the same
    // false that the cancel button gives.
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog);
    const std::optional<bool> answer = co_await std::move(shown);
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<QString>> pickStudioVideoModel(QWidget *context, QList<Json> models)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-model-picker"_s);
    QVBoxLayout *column = dialogColumn(dialog, context, texts.modelPickerTitle());
    // Replaces the spacing of 14 set by dialogColumn, so the choices stand as a tight list.
    column->setSpacing(4);
    // The name is wrapped as a QString, and such a QVariant is valid whatever the text. That keeps
    // a picked choice apart from the close button's invalid one.
    const auto option = [dialog, column](const QString &label, const QString &key, QString name) {
        QPushButton *button = closingButton(dialog, label, key, QVariant(name));
        button->setProperty("variant", u"text"_s);
        column->addWidget(button, 0, Qt::AlignLeft);
    };
    option(texts.modelAutomatic(), u"studio-model-automatic"_s, u""_s);
    for (qsizetype i = 0; i < models.size(); ++i) {
        // The object name uses the position in the list, so it stays distinct even when two models
        // share a display name.
        option(JsonRead::toString(models[i].value("displayName", Json())),
               u"studio-model-%1"_s.arg(i),
               JsonRead::toString(models[i].value("name", Json())));
    }
    QPushButton *close = closingButton(dialog, texts.modelClose(), u"studio-model-close"_s, {});
    close->setProperty("variant", u"text"_s);
    column->addWidget(close, 0, Qt::AlignRight);
    QCoro::Task<std::optional<QVariant>> shown = showAppDialogValue(context, dialog);
    const std::optional<QVariant> picked = co_await std::move(shown);
    // Two ways of closing end here: no value at all, or a value that is invalid. Both mean that
    // nothing was picked.
    if (!picked || !picked->isValid())
        co_return std::nullopt;
    co_return picked->toString();
}
