/*
 * Turns the JSON of one room member into a card in two steps. contentFor, which needs no widget,
 * works out a plain Content value from the member and the room; setContent then puts it into
 * labels and a select that the constructor has built once. The row and the select both exist from
 * the start, and showsSelect decides which one is visible. The busy participants are gathered by
 * busyParticipantsOf and passed in, so a page with several cards can scan the turns once.
 */
#include "features/chat/room_member_model_card.h"

#include "features/chat/agentic_json.h"

#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/chat/chat_texts.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Present values that are not text count as absent: the loader does not check them.
std::optional<QString> textOf(const Json &object, std::string_view key)
{
    // An empty string counts as present, so the value_or fallbacks of the callers do not replace
    // it.
    const Json *value = JsonRead::find(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

// Finds the model that applies to a member, from the most particular to the most general: the
// member's own, then the one its agent is bound to, then the session's.
Json effectiveModel(const Json &member, const Json &roomControls)
{
    // A JSON null means that the member has no model of its own and falls through to the binding.
    if (const Json *memberModel = JsonRead::find(member, "memberModel");
        memberModel != nullptr && !memberModel->is_null())
        return AgenticJson::record(memberModel);
    const Json binding = AgenticJson::record(AgenticJson::record(member, "agent"), "binding");
    const Json policy = AgenticJson::record(binding, "modelPolicy");
    // A policy without a kind compares unequal here, so it ends at the session's model as well.
    if (textOf(policy, "kind") == u"fixed_binding")
        return AgenticJson::record(policy, "model");
    return AgenticJson::record(roomControls, "sessionModel");
}

} // namespace

RoomMemberModelCard::Content RoomMemberModelCard::contentFor(const Json &member,
                                                             const Json &roomControls,
                                                             const QSet<QString> &busyParticipants,
                                                             bool pageBusy,
                                                             bool chinese)
{
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    Content content;
    content.title = textOf(member, "displayName").value_or(QString());
    const Json model = effectiveModel(member, roomControls);
    const std::optional<QString> currentId = textOf(model, "logicalModelId");
    const std::optional<QString> modelName = textOf(model, "displayName");

    // A room without a shape is handled like any other that is not a team. The model's name falls
    // back in turn: an id "m1" without a display name shows "m1", and a model with neither shows
    // the dash.
    if (textOf(roomControls, "shape") != u"team") {
        content.rowTitle = content.title;
        content.subtitle = modelName.value_or(currentId.value_or(u"—"_s));
        return content;
    }

    content.showsSelect = true;
    content.label = strings.modelLabel();
    content.value = currentId;
    const QString participantId = textOf(member, "participantId").value_or(QString());
    // modelOptions is keyed by participant id, so each member has a list of its own.
    const QList<Json> options = AgenticJson::records(
        AgenticJson::record(roomControls, "modelOptions"), participantId.toStdString());
    const bool offered =
        currentId && std::any_of(options.cbegin(), options.cend(), [&](const Json &option) {
            return textOf(option, "id") == *currentId;
        });
    // A current model that is no longer offered goes first, so the select's value still has an
    // entry. With "m1" current and "m2" and "m3" offered, the list is m1 with the unavailable
    // text, m2, m3; with "m2" current it is m2, m3.
    if (currentId && !offered) {
        content.options.append(ModalSelectOption::of(
            *currentId,
            modelName.value_or(*currentId) + u" · "_s + ChatTexts(strings).memberModelUnavailable(),
            {},
            false));
    }
    for (const Json &option : options) {
        content.options.append(
            ModalSelectOption::of(textOf(option, "id").value_or(QString()),
                                  textOf(option, "displayName").value_or(QString())));
    }
    const Json readiness = AgenticJson::record(AgenticJson::record(member, "agent"), "readiness");
    // The test is on the offered options, not on content.options: a list holding nothing but the
    // unavailable current model leaves the select disabled. A missing readiness status does not
    // hold it back.
    content.selectEnabled = !pageBusy && !busyParticipants.contains(participantId) &&
                            !options.isEmpty() && textOf(readiness, "status") != u"unavailable";
    return content;
}

QSet<QString> RoomMemberModelCard::busyParticipantsOf(const Json &roomControls)
{
    // A set, so a participant with two active runs counts once.
    QSet<QString> busy;
    for (const Json &turn : AgenticJson::records(roomControls, "turns")) {
        for (const Json &run : AgenticJson::records(turn, "runs")) {
            const QString status = textOf(run, "status").value_or(QString());
            // The same statuses as in RoomControlsState::activeRuns; change both together. A run
            // without a participantId adds the empty string, which is also what contentFor looks
            // up for a member without one.
            if (status == u"queued" || status == u"running" || status == u"cancel_requested")
                busy.insert(textOf(run, "participantId").value_or(QString()));
        }
    }
    return busy;
}

RoomMemberModelCard::RoomMemberModelCard(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(VantleToken::kPaddingL,
                               VantleToken::kPaddingM,
                               VantleToken::kPaddingL,
                               VantleToken::kPaddingM);
    layout->setSpacing(VantleToken::kPaddingS);
    m_title = new QLabel(this);
    m_title->setObjectName(u"room-member-card-title"_s);
    m_title->setWordWrap(true);
    m_row = new QWidget(this);
    m_row->setObjectName(u"room-member-card-row"_s);
    auto *rowLayout = new QVBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(VantleToken::kPaddingXs);
    m_rowTitle = new QLabel(m_row);
    m_rowTitle->setObjectName(u"room-member-card-row-title"_s);
    m_rowTitle->setWordWrap(true);
    m_subtitle = new QLabel(m_row);
    m_subtitle->setObjectName(u"room-member-card-row-subtitle"_s);
    m_subtitle->setWordWrap(true);
    // The application style sheet colours labels over any palette: the tone picks the colour.
    m_subtitle->setProperty("tone", u"muted"_s);
    rowLayout->addWidget(m_rowTitle);
    rowLayout->addWidget(m_subtitle);
    m_select = new ModalSelectField(this);
    layout->addWidget(m_title);
    layout->addWidget(m_row);
    layout->addWidget(m_select);
    // applyTheme uses the labels, so it must come after they are made. The empty content then
    // leaves the row visible and the select hidden.
    applyTheme();
    setContent({}, {});
}

void RoomMemberModelCard::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.titleSmall.font());
    m_rowTitle->setFont(theme.textTheme.bodyMedium.font());
    m_subtitle->setFont(theme.textTheme.bodySmall.font());
    // The fonts are copied into the labels above, but paintEvent reads the colours from the theme
    // each time, so a repaint is enough for them.
    update();
}

void RoomMemberModelCard::setContent(const Content &content, OnModelChosen onModelChosen)
{
    m_content = content;
    m_title->setText(content.title);
    m_rowTitle->setText(content.rowTitle);
    m_subtitle->setText(content.subtitle);
    m_row->setVisible(!content.showsSelect);
    m_select->setVisible(content.showsSelect);
    m_select->setLabel(content.label);
    m_select->setOptions(content.options);
    // No current model becomes an invalid QVariant, which is distinct from an empty text.
    m_select->setValue(content.value ? QVariant::fromValue(*content.value) : QVariant());
    // selectEnabled takes effect through the handler: without one to call, the select is given an
    // empty function. This also clears the handler of an earlier content, which would otherwise
    // act for the wrong member.
    if (content.selectEnabled && onModelChosen)
        m_select->setOnChangedAs<QString>(onModelChosen);
    else
        m_select->setOnChanged({});
    setAccessibleName(content.title);
}

void RoomMemberModelCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(theme.scheme.surfaceContainerLow);
    // The pen is 1 wide and centred on the outline, so the half-pixel inset keeps it inside the
    // widget: at 200 by 60 the outline runs from 0.5 to 199.5 and from 0.5 to 59.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                            VantleToken::kRadiusM,
                            VantleToken::kRadiusM);
}
