/*
 * Shows the titles of a list of scenes in a dialog and completes with the id of the one picked, or
 * with none when it is closed. Mouse, keyboard and screen reader all end in choose, which takes a
 * row number. The title model and the scene list therefore have to keep the same order and length.
 */
#include "features/studio/studio_scene_chooser.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/painted_list_accessible.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowHeight = 48;

// Gives an empty string when the map is not an object or the entry is missing or not a string, so
// callers cannot tell these cases from an empty text.
QString textOf(const Json &map, const char *key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && found->is_string()
               ? utf8Text(found->get_ref<const std::string &>())
               : QString();
}

// The rows as a screen reader sees them: each one pressable, as a click chooses it.
class SceneItems : public PaintedListAccessible::Items
{
public:
    explicit SceneItems(StudioSceneChooser *chooser) : m_chooser(chooser) {}
    int count() const override { return m_chooser->list()->model()->rowCount(); }
    QString name(int row) const override
    {
        return m_chooser->list()->model()->index(row, 0).data().toString();
    }
    QRect rect(int row) const override
    {
        return m_chooser->list()->visualRect(m_chooser->list()->model()->index(row, 0));
    }
    QStringList buttonNames(int) const override { return {}; }
    QList<QRect> buttonRects(int) const override { return {}; }
    // Takes the same path as a click, so assistive tools pop the same id.
    void open(int row) override { m_chooser->choose(row); }
    void pressButton(int, int) override {}

private:
    StudioSceneChooser *m_chooser;
};

} // namespace

QCoro::Task<std::optional<QString>> showStudioSceneChooser(QWidget *context, QList<Json> scenes)
{
    return showAppDialog<QString>(
        context, new StudioSceneChooser(StudioWorkflowTexts::of(context), std::move(scenes)));
}

StudioSceneChooser::StudioSceneChooser(const StudioWorkflowTexts &texts,
                                       QList<Json> scenes,
                                       QWidget *parent)
    : QWidget(parent), m_scenes(std::move(scenes))
{
    setObjectName(u"studio-scene-chooser"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 20, 8, 8);
    column->setSpacing(8);
    auto *heading = new QLabel(this);
    heading->setObjectName(u"studio-scene-chooser-title"_s);
    heading->setContentsMargins(16, 0, 16, 0);
    heading->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    column->addWidget(heading);

    // One title per scene, with an empty one where none is set. Skipping a scene here would shift
    // the rows against m_scenes and make choose return the wrong id.
    QStringList titles;
    for (const Json &scene : std::as_const(m_scenes))
        titles.append(textOf(scene, "title"));
    m_model = new QStringListModel(titles, this);
    m_list = new QListView(this);
    m_list->setObjectName(u"studio-scene-chooser-list"_s);
    m_list->setModel(m_model);
    // A string list model marks its rows as editable, so without this a double click would open an
    // editor on the title.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setStyleSheet(
        u"QListView::item { min-height: %1px; padding-left: 16px; }"_s.arg(kRowHeight));
    PaintedListAccessible::attach(m_list, std::make_unique<SceneItems>(this));
    const auto pick = [this](const QModelIndex &index) {
        if (index.isValid())
            choose(index.row());
    };
    connect(m_list, &QListView::clicked, this, pick);
    connect(m_list, &QListView::activated, this, pick);
    column->addWidget(m_list, 1);

    auto *close = new QPushButton(this);
    close->setObjectName(u"studio-scene-chooser-close"_s);
    close->setProperty("variant", u"text"_s);
    // Pops without a value, which tells the caller that nothing was chosen.
    connect(close, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    column->addLayout(actions);
    heading->setText(texts.scriptChooseScene());
    close->setText(texts.scriptClose());
    // The list asks for room for up to eight rows of 50 pixels each: three scenes need 150, and
    // twenty are capped at 400 and scroll.
    const int rows = int(std::min<qsizetype>(m_scenes.size(), 8));
    setMinimumSize(360, 160);
    m_list->setMinimumHeight(rows * (kRowHeight + 2));
}

// Rows outside the scene list are ignored, since the accessibility interface can pass in any
// number. The popped value is the scene's id, not its title, so scenes with equal titles stay
// distinct.
void StudioSceneChooser::choose(int row)
{
    if (row < 0 || row >= m_scenes.size())
        return;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant(textOf(m_scenes.at(row), "id")));
}
